#pragma once

#include <string>
#include <string_view>
#include <vector>

// Builds a pretty-printed JSON document (two-space indent) in the order the members are added.
// Numbers are written in their shortest exact form, so the output is the same on every run.
class JsonWriter {
  public:
    JsonWriter& beginObject(std::string_view key = {});
    JsonWriter& endObject();
    JsonWriter& beginArray(std::string_view key = {});
    JsonWriter& endArray();
    JsonWriter& string(std::string_view key, std::string_view value);
    JsonWriter& number(std::string_view key, double value);
    JsonWriter& boolean(std::string_view key, bool value);
    // Convenience: an object {"x": x, "y": y}.
    JsonWriter& point(std::string_view key, double x, double y);

    const std::string& text() const { return text_; }
    bool writeFile(const std::string& path) const;

  private:
    void beginValue(std::string_view key);
    void newline();
    void appendQuoted(std::string_view text);

    std::string text_;
    std::vector<bool> hasMembers_;
};
