/*
 * Tests the TIFF reader on small blocks built in memory with TiffWriter, and the byte sources on
 * temporary files and buffers. The reader tests write known tags, open the block through a
 * MemorySource and compare the decoded values, or damage an offset or count and expect an error.
 * Two further tests cover the edges of each source's range and the kinds of path FileSource
 * refuses. Most cases sit in tables whose label is printed on failure.
 */
#include "sorter/tiff_structure.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/media/raw_fixture.h"
#include "tests/support/temp_dir.h"

namespace quell::sorter {
namespace {

using testing::Bytes;
using testing::TiffWriter;

// Runs the same entries through both byte orders, so a decode that ignored the declared order
// would fail in one of the two rounds.
TEST(TiffStructure, ReadsHeaderEntriesAndTypedValuesInBothByteOrders) {
  for (bool big : {false, true}) {
    SCOPED_TRACE(big ? "MM" : "II");
    TiffWriter w(big);
    // Seven bytes do not fit the 4-byte value field, so this text is stored out of line. The byte
    // after the NUL shows whether ascii stops at the NUL or merely trims the end.
    Bytes text = {'C', 'a', 'n', 'o', 'n', 0, 'x'};
    Bytes rational, srational;
    w.put32(rational, 1);
    w.put32(rational, 125);
    // The writer takes unsigned words, so -2 goes in as its two's complement, 0xFFFFFFFE.
    w.put32(srational, uint32_t(-2));
    w.put32(srational, 3);
    const uint32_t ifd0 = w.ifd({
        w.shorts(0x0100, {6000}),                                 // inline SHORT
        w.longs(0x0101, {4000}),                                  // inline LONG
        w.shorts(0x0102, {8, 16, 32}),                            // out-of-line SHORTs
        w.bytes(0x010F, 2, text),                                 // ASCII, stops at NUL
        w.bytes(0x829A, 5, rational),                             // RATIONAL
        w.bytes(0x9204, 10, srational),                           // SRATIONAL
        w.shorts(0x0200, {uint16_t(-5)}, 8),                      // SSHORT
        w.bytes(0x0300, 1, {7, 8, 9}),                            // BYTE
    });
    w.chain({ifd0});
    MemorySource source(w.bytes());

    Outcome<TiffReader> reader = TiffReader::open(source);
    ASSERT_TRUE(reader) << reader.error();
    EXPECT_EQ(reader->order(), big ? ByteOrder::kBig : ByteOrder::kLittle);
    Outcome<TiffIfd> ifd = reader->read_ifd(reader->first_ifd_offset());
    ASSERT_TRUE(ifd) << ifd.error();
    ASSERT_EQ(ifd->entries.size(), 8u);
    EXPECT_EQ(ifd->next_offset, 0u);
    // A missing tag gives a null pointer; the lookups below dereference directly because their
    // tags were written above.
    EXPECT_EQ(ifd->find(0x9999), nullptr);

    EXPECT_EQ(*reader->unsigned_value(*ifd->find(0x0100)), 6000u);
    EXPECT_EQ(*reader->unsigned_value(*ifd->find(0x0101)), 4000u);
    EXPECT_EQ(*reader->unsigned_values(*ifd->find(0x0102)), (std::vector<uint32_t>{8, 16, 32}));
    // Three SHORTs take 6 bytes and lie out of line, so this covers the path that reads one value
    // from the source.
    EXPECT_EQ(*reader->unsigned_value(*ifd->find(0x0102)), 8u);
    EXPECT_EQ(*reader->ascii(*ifd->find(0x010F)), "Canon");
    auto r = reader->rationals(*ifd->find(0x829A));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->front().numerator, 1u);
    EXPECT_EQ(r->front().denominator, 125u);
    auto s = reader->signed_rationals(*ifd->find(0x9204));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->front().numerator, -2);
    EXPECT_EQ(*reader->signed_values(*ifd->find(0x0200)), std::vector<int32_t>{-5});
    EXPECT_EQ(*reader->unsigned_values(*ifd->find(0x0300)), (std::vector<uint32_t>{7, 8, 9}));
    // Unlike ascii, raw_bytes returns all seven bytes, including the NUL and what follows it.
    EXPECT_EQ(*reader->raw_bytes(*ifd->find(0x010F), 64), text);

    // A value read as the wrong kind is refused, not reinterpreted.
    EXPECT_FALSE(reader->rationals(*ifd->find(0x0100)));
    EXPECT_FALSE(reader->unsigned_value(*ifd->find(0x829A)));
    EXPECT_FALSE(reader->signed_values(*ifd->find(0x0100)));
    // The field holds 7 bytes, over the limit of 3; it is refused, not cut short.
    EXPECT_FALSE(reader->raw_bytes(*ifd->find(0x010F), 3));
  }
}

// The first two cases fail on size alone, before a byte is read. The others are a full 8 bytes
// long, so they reach the byte order and magic number checks.
TEST(TiffStructure, RefusesWhatIsNotATiffHeader) {
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"empty", {}},
      {"shorter than a header", {'I', 'I', 42, 0}},
      {"unknown byte order", {'I', 'M', 42, 0, 8, 0, 0, 0}},
      {"wrong magic number", {'I', 'I', 43, 0, 8, 0, 0, 0}},
      {"big-endian magic in a little-endian file", {'I', 'I', 0, 42, 8, 0, 0, 0}},
  };
  for (const auto& [what, bytes] : cases) {
    MemorySource source(bytes);
    EXPECT_FALSE(TiffReader::open(source)) << what;
  }
}

TEST(TiffStructure, ChecksEveryOffsetAndCountAgainstTheFile) {
  TiffWriter w;
  // A LONG array said to hold 1000 values whose data runs past the end, and
  // an entry table claiming more entries than the file holds.
  const uint32_t ifd0 = w.ifd({w.longs(0x0100, {640}), w.pointing(0x0111, 4, 1000, 0xFFFFFF00u),
                               w.pointing(0x0112, 4, 1000, 20)});
  w.chain({ifd0});
  Bytes bytes = w.bytes();
  MemorySource source(bytes);
  auto reader = TiffReader::open(source);
  ASSERT_TRUE(reader);
  // Succeeds because read_ifd checks only the entry table; where each value lies is tested when
  // that value is read.
  auto ifd = reader->read_ifd(ifd0);
  ASSERT_TRUE(ifd) << "an entry with bad data must not hide the others";
  EXPECT_EQ(*reader->unsigned_value(*ifd->find(0x0100)), 640u);
  // 1000 LONGs are below kMaxValues, so the refusal comes from the source's range check and not
  // from the count limit.
  EXPECT_FALSE(reader->unsigned_values(*ifd->find(0x0111)));
  EXPECT_FALSE(reader->unsigned_value(*ifd->find(0x0111)));
  // The first of 1000 values lies inside the file even though the rest do not.
  EXPECT_FALSE(reader->unsigned_values(*ifd->find(0x0112)));
  EXPECT_TRUE(reader->unsigned_value(*ifd->find(0x0112)));

  // One byte is left at this offset, but the entry count needs two.
  EXPECT_FALSE(reader->read_ifd(bytes.size() - 1));
  // Larger than a 32-bit file offset can be, which exercises the 64-bit range check.
  EXPECT_FALSE(reader->read_ifd(uint64_t(1) << 40));
  Bytes lying = bytes;
  // Overwrites the low byte of the little-endian entry count, so the table would need 255 * 12 =
  // 3060 bytes.
  lying[ifd0] = 0xFF;  // 255 entries claimed
  MemorySource lying_source(lying);
  EXPECT_FALSE(TiffReader::open(lying_source)->read_ifd(ifd0));

  // More values than any field of a photo holds are refused.
  TiffWriter many;
  // The 70000 bytes are really present and type 7 is one that ascii accepts, so only the limit of
  // 65536 values can cause the refusal.
  const uint32_t big = many.ifd({many.bytes(0x0200, 7, Bytes(70000, 1))});
  many.chain({big});
  MemorySource many_source(many.bytes());
  auto many_reader = TiffReader::open(many_source);
  auto many_ifd = many_reader->read_ifd(big);
  EXPECT_FALSE(many_reader->ascii(*many_ifd->find(0x0200)));
}

TEST(TiffStructure, FollowsTheChainUntilItEndsLoopsOrLeavesTheFile) {
  // Gives each IFD its own index as the value of tag 0x0100, so the order of the chain can be
  // checked as well as its length. A negative loop_to means no loop. The link calls must follow
  // chain, since they replace the last IFD's next offset.
  auto chain_of = [](int length, int loop_to, bool past_end) {
    TiffWriter w;
    std::vector<uint32_t> ifds;
    for (int i = 0; i < length; ++i) ifds.push_back(w.ifd({w.longs(0x0100, {uint32_t(i)})}));
    w.chain(ifds);
    if (loop_to >= 0) w.link(ifds.back(), ifds[loop_to]);
    if (past_end) w.link(ifds.back(), 0x7FFFFFF0u);
    return w.bytes();
  };
  struct Case {
    const char* what;
    Bytes bytes;
    // Counts each IFD once: three IFDs whose last points back at IFD1 give 3, and a chain of 40 is
    // cut at 16.
    size_t expected;
  } cases[] = {
      {"four IFDs", chain_of(4, -1, false), 4},
      {"the last points back at IFD1", chain_of(3, 1, false), 3},
      {"an IFD that points at itself", chain_of(1, 0, false), 1},
      {"the last points past the end", chain_of(2, -1, true), 2},
      {"longer than any camera writes", chain_of(40, -1, false), TiffReader::kMaxChain},
  };
  for (const Case& c : cases) {
    MemorySource source(c.bytes);
    auto reader = TiffReader::open(source);
    ASSERT_TRUE(reader) << c.what;
    auto chain = reader->read_chain();
    // Even the chains with a bad last link succeed, because the IFDs read before it are kept.
    ASSERT_TRUE(chain) << c.what;
    ASSERT_EQ(chain->size(), c.expected) << c.what;
    for (size_t i = 0; i < chain->size(); ++i)
      EXPECT_EQ(*reader->unsigned_value(*(*chain)[i].find(0x0100)), i) << c.what;
  }

  TiffWriter none;
  none.chain({0x7FFFFFF0u});
  MemorySource source(none.bytes());
  // Here the very first IFD is unreadable, so there is nothing to return and read_chain must
  // report an error.
  EXPECT_FALSE(TiffReader::open(source)->read_chain()) << "IFD0 outside the file";
}

TEST(TiffStructure, ReadsSubIfdsAndExifPointers) {
  TiffWriter w(true);
  const uint32_t sub_a = w.ifd({w.longs(0x0100, {1})});
  const uint32_t sub_b = w.ifd({w.longs(0x0100, {2})});
  const uint32_t exif = w.ifd({w.longs(0x829A, {3})});
  // Three SubIFD pointers, one of them outside the file, and one that is 0.
  const uint32_t ifd0 = w.ifd({w.longs(0x014A, {sub_a, 0x7FFFFFF0u, 0, sub_b}), w.longs(0x8769, {exif}, 13)});
  w.chain({ifd0});
  MemorySource source(w.bytes());
  auto reader = TiffReader::open(source);
  auto ifd = reader->read_ifd(ifd0);
  ASSERT_TRUE(ifd);

  // The 0 is dropped, but the offset outside the file stays: this call does not try to read the
  // IFDs.
  EXPECT_EQ(*reader->sub_ifd_offsets(*ifd, tiff_tag::kSubIfds),
            (std::vector<uint64_t>{sub_a, 0x7FFFFFF0u, sub_b}));
  // Now the unreadable offset disappears too, and the two that remain keep their order.
  std::vector<TiffIfd> subs = reader->read_sub_ifds(*ifd, tiff_tag::kSubIfds);
  ASSERT_EQ(subs.size(), 2u);
  EXPECT_EQ(subs[0].offset, sub_a);
  EXPECT_EQ(subs[1].offset, sub_b);
  std::vector<TiffIfd> exifs = reader->read_sub_ifds(*ifd, tiff_tag::kExifIfd);
  ASSERT_EQ(exifs.size(), 1u);
  EXPECT_EQ(*reader->unsigned_value(*exifs[0].find(0x829A)), 3u);
  // An absent tag is not an error but an empty list.
  EXPECT_TRUE(reader->read_sub_ifds(*ifd, tiff_tag::kGpsIfd).empty());
}

TEST(TiffStructure, SourcesReadOnlyInsideTheirBounds) {
  testing::TempDir dir;
  const std::string path = dir.write("block.bin", "0123456789");
  auto file = FileSource::open(path);
  ASSERT_TRUE(file) << file.error();
  const Bytes digits = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
  MemorySource memory(digits);
  // Goes through the file source, so window offset 1 is file offset 5 and three bytes from there
  // are "567".
  SourceWindow window(**file, 4, 100);  // clipped to the 6 bytes left

  struct Case {
    const char* what;
    // Held as the base type, so the same checks run on all three sources through their virtual
    // methods.
    const ByteSource& source;
    uint64_t size;
    uint64_t offset;
    std::string expected;  // empty: the read fails
  } cases[] = {
      {"file", **file, 10, 2, "234"},         {"file, last bytes", **file, 10, 7, "789"},
      {"file, past the end", **file, 10, 8, ""}, {"memory", memory, 10, 0, "012"},
      {"memory, past the end", memory, 10, 9, ""}, {"window", window, 6, 1, "567"},
      {"window, past its end", window, 6, 4, ""},  {"far offset", memory, 10, uint64_t(-2), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.source.size(), c.size) << c.what;
    // Each case reads three bytes, so on the 10-byte sources offset 7 is the last that works and
    // offset 8 would need an eleventh byte.
    std::string out(3, '\0');
    Status s = c.source.read_at(c.offset, std::span(reinterpret_cast<uint8_t*>(out.data()), out.size()));
    if (c.expected.empty()) {
      EXPECT_FALSE(s) << c.what;
    } else {
      ASSERT_TRUE(s) << c.what << ": " << s.error();
      EXPECT_EQ(out, c.expected) << c.what;
    }
  }
}

// No process opens the FIFO for writing, so a blocking open would hang the test instead of failing
// it.
TEST(TiffStructure, FileSourceRefusesWhatIsNotARegularFileWithoutBlocking) {
  testing::TempDir dir;
  const std::string fifo = dir / "pipe.arw";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string file = dir.write("plain", "x");
  // The missing path and the path below a plain file fail in open itself; the folder and the FIFO
  // open successfully and are refused by the type checks. The texts contain Linux error numbers.
  struct Case {
    std::string path;
    std::string error;
  } cases[] = {
      {dir / "missing.arw", "No such file or directory (os error 2)"},
      {dir.path(), "Is a directory (os error 21)"},
      {fifo, "Not a regular file"},
      {file + "/below", "Not a directory (os error 20)"},
  };
  for (const Case& c : cases) {
    auto source = FileSource::open(c.path);
    ASSERT_FALSE(source) << c.path;
    EXPECT_EQ(source.error(), c.error);
  }
}

}  // namespace
}  // namespace quell::sorter
