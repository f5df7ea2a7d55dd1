/*
 * Exercises the reading and writing of bytes in memory and in files, with the stress on limits and
 * failures. The memory reader and writer carry a position through successive calls, and a call
 * that does not fit is refused whole, leaving that position where it was. The file helpers report
 * failure through an empty optional or false, with errno giving the cause where it is checked. The
 * file tests work in the temporary folder and remove what they create.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/IOUtilities.h"

TEST(MemoryReader, ReadsSkipsAndStopsExactlyAtTheEnd) {
    const uint8_t block[] = {1, 2, 3, 4, 5};
    memreadContext context = memreadContextInit(block, sizeof(block));
    uint8_t out[4] = {};

    EXPECT_TRUE(memread(&context, 2, out));
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 2);
    EXPECT_TRUE(memread(&context, 1, nullptr));  // skips
    EXPECT_EQ(context.position, 3u);

    // One byte more than remains fails and changes nothing, not even the destination.
    out[0] = 0xEE;
    EXPECT_FALSE(memread(&context, 3, out));
    EXPECT_EQ(context.position, 3u);
    EXPECT_EQ(out[0], 0xEE);
    // A length so large that position + length wraps around must fail too.
    EXPECT_FALSE(memread(&context, SIZE_MAX, out));
    EXPECT_EQ(context.position, 3u);

    // This takes the last two bytes, so the position equals the size: one more byte fails, while
    // reading zero bytes still succeeds.
    EXPECT_TRUE(memread(&context, 2, out));
    EXPECT_EQ(out[1], 5);
    EXPECT_FALSE(memread(&context, 1, out));
    EXPECT_TRUE(memread(&context, 0, out));
}

TEST(MemoryWriter, GrowsToTheFirstWriteThenDoubles) {
    memwriteContext context = memwriteContextInit(nullptr, 0, 0, true);
    EXPECT_TRUE(memwrite(&context, 3, "abc"));
    EXPECT_EQ(context.allocatedSize, 3u);
    // Thirteen bytes are needed in total, so doubling has to pass 12, which is one short.
    EXPECT_TRUE(memwrite(&context, 10, "0123456789"));
    EXPECT_EQ(context.allocatedSize, 24u);  // 3 -> 6 -> 12 -> 24
    EXPECT_EQ(context.length, 13u);
    EXPECT_TRUE(memwrite(&context, 2, nullptr));  // zeros
    EXPECT_EQ(context.length, 15u);

    // Moving back to patch leaves the length at the highest position reached.
    context.position = 1;
    EXPECT_TRUE(memwrite(&context, 2, "XY"));
    EXPECT_EQ(context.position, 3u);
    EXPECT_EQ(context.length, 15u);

    // The data taken is cut to the length of 15, not the 24 bytes allocated. The patch replaced
    // "bc", and the two final zeros come from the write without a source.
    std::vector<uint8_t> data = context.takeData();
    std::vector<uint8_t> expected = {'a', 'X', 'Y', '0', '1', '2', '3', '4',
                                     '5', '6', '7', '8', '9', 0,   0};
    EXPECT_EQ(data, expected);
}

TEST(MemoryWriter, UsualGrowableWriterStartsWithOneByte) {
    uint8_t first = 0;
    // The capacity of 1 doubles to 2, 4 and 8 for five bytes. Writing starts at position 0, so the
    // initial byte does not appear in the result.
    memwriteContext context = memwriteContextInit(&first, 0, 1, true);
    for (char character : std::string("hello")) {
        ASSERT_TRUE(memwrite(&context, 1, &character));
    }
    EXPECT_EQ(context.allocatedSize, 8u);
    std::vector<uint8_t> data = context.takeData();
    EXPECT_EQ(std::string(data.begin(), data.end()), "hello");
}

TEST(MemoryWriter, FixedWriterRefusesWritesThatDoNotFit) {
    uint8_t buffer[4] = {};
    memwriteContext context = memwriteContextInit(buffer, 0, sizeof(buffer), false);
    EXPECT_TRUE(memwrite(&context, 3, "abc"));
    // One byte is free and two are asked for. Nothing is written, not even the "d" that would fit,
    // so the single byte below still finds its place.
    EXPECT_FALSE(memwrite(&context, 2, "de"));
    EXPECT_EQ(context.position, 3u);
    EXPECT_EQ(context.length, 3u);
    EXPECT_EQ(buffer[3], 0);
    EXPECT_TRUE(memwrite(&context, 1, "d"));
    EXPECT_EQ(std::memcmp(buffer, "abcd", 4), 0);
    EXPECT_EQ(context.data, buffer);
}

namespace {

std::string temporaryDirectory() {
    const char* directory = std::getenv("TMPDIR");
    return directory != nullptr ? directory : "/tmp";
}

}  // namespace

TEST(FileHelpers, WriteThenReadBackAndEmptyFiles) {
    // The process id keeps test runs going on at the same time from sharing a file.
    std::string path = temporaryDirectory() + "/driftmoor_io_test_" + std::to_string(getpid());
    // The zero in the middle shows that the length decides what is written and read, not a
    // terminator.
    const char bytes[] = {'a', 0, 'b'};
    ASSERT_TRUE(writeFileSimple(path, bytes, sizeof(bytes)));
    size_t length = 99;
    auto data = readFileSimple(path, &length);
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(*data, (std::vector<uint8_t>{'a', 0, 'b'}));

    // An empty file must remain distinct from a failed read: both give length 0, but here the
    // optional holds an empty vector.
    ASSERT_TRUE(writeFileSimple(path, nullptr, 0));
    length = 99;
    data = readFileSimple(path, &length);
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(length, 0u);
    EXPECT_TRUE(data->empty());
    std::remove(path.c_str());

    length = 99;
    EXPECT_FALSE(readFileSimple(path, &length).has_value());
    EXPECT_EQ(length, 0u);
    // A folder opens but cannot be read as a file.
    length = 99;
    EXPECT_FALSE(readFileSimple(temporaryDirectory(), &length).has_value());
    EXPECT_EQ(length, 0u);
    // Cleared first so that ENOENT can only have been set during the call being tested.
    errno = 0;
    EXPECT_FALSE(writeFileSimple(temporaryDirectory() + "/no/such/folder/file", bytes, 3));
    EXPECT_EQ(errno, ENOENT);
}

// A full device takes the file open but not its bytes: neither a write larger than any buffer
// nor a single byte, which fails only when it is flushed on closing, may pass as written.
TEST(FileHelpers, AFullDiskIsReportedWithItsCause) {
    for (size_t length : {size_t{1}, size_t{100000}}) {
        std::vector<uint8_t> bytes(length, 0x5A);
        errno = 0;
        EXPECT_FALSE(writeFileSimple("/dev/full", bytes.data(), bytes.size())) << length;
        EXPECT_EQ(errno, ENOSPC) << length;
    }
}

// Outside data is read only up to its format's limit, and a refusal says so in words.
TEST(FileHelpers, AFileLargerThanItsLimitIsNotRead) {
    const std::string path =
        temporaryDirectory() + "/driftmoor_limit_test_" + std::to_string(getpid());
    const std::vector<uint8_t> bytes(2048, 'x');
    ASSERT_TRUE(writeFileSimple(path, bytes.data(), bytes.size()));
    // The limit is inclusive: 2048 bytes pass a limit of 2048 and are refused at 2047.
    EXPECT_EQ(readFileLimited(path, 2048), bytes);
    errno = 0;
    EXPECT_FALSE(readFileLimited(path, 2047).has_value());
    EXPECT_EQ(errno, EFBIG);
    // Only the limit is passed in, so the cause comes from the read that failed just before; ask
    // for the text before another call can replace it. The size named is the argument, 1 KiB here,
    // not the 2047 of that read.
    EXPECT_EQ(readFailure(1024), "the file is larger than 1 KiB, the most it may hold");
    std::remove(path.c_str());
    EXPECT_FALSE(readFileLimited(path, 2048).has_value());
    EXPECT_EQ(readFailure(2048), "the file is missing");
    EXPECT_FALSE(readFileLimited(temporaryDirectory(), 2048).has_value());
    EXPECT_EQ(readFailure(2048), "it is a folder, not a file");
    // 4 << 20 is 4194304, a whole number of MiB; 1000 is below one KiB and stays in bytes.
    EXPECT_EQ(byteSizeText(size_t{4} << 20), "4 MiB");
    EXPECT_EQ(byteSizeText(1000), "1000 bytes");
}

TEST(FileHelpers, TemporaryFileIsCreatedInTheTemporaryFolder) {
    int fd = -1;
    // The file comes back created and open, so the caller has to close the descriptor and remove
    // the file.
    auto path = temporaryFilePath("driftmoor_XXXXXX", &fd);
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(path->rfind(temporaryDirectory() + "/driftmoor_", 0), 0u) << *path;
    EXPECT_EQ(path->find("XXXXXX"), std::string::npos);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(write(fd, "x", 1), 1);
    close(fd);
    size_t length = 0;
    EXPECT_TRUE(readFileSimple(*path, &length).has_value());
    EXPECT_EQ(length, 1u);
    std::remove(path->c_str());

    // Neither template can yield a file: the first names a folder that does not exist, the second
    // has no X characters to replace.
    EXPECT_FALSE(temporaryFilePath("no/such/folder/XXXXXX").has_value());
    EXPECT_FALSE(temporaryFilePath("bad_template").has_value());
}
