/*
 * Tests for fw::BinaryStream and the text streams on files in a temporary folder. They write
 * big-endian numbers and read them back, check how Create, Append and SetLength change a file, and
 * read lines that end in CR, LF or CRLF.
 */
#include <fstream>

#include "TempFolder.h"
#include "framework/BinaryStream.h"
#include "framework/TextStreams.h"
#include "tests/support/WholeFile.h"

using fw::BinaryStream;

class StreamTest : public TempFolder {
 protected:
  // The whole file as bytes, for comparing with what was written.
  std::string contents(const std::string& name) { return ReadWholeFile(folder / name); }
};

TEST_F(StreamTest, NumbersAreBigEndianAndReadBack) {
  auto out = BinaryStream::Create(folder / "n.bin");
  ASSERT_TRUE(out);
  out->WriteUInt8(0x01);
  out->WriteUInt16(0x0203);
  out->WriteUInt32(0x04050607);
  out->WriteUInt64(0x08090a0b0c0d0e0fULL);
  // Two's complement in big-endian order: -2 becomes ff ff ff fe.
  out->WriteInt32(-2);
  out->WriteInt64(-3);
  out->Write("key");
  out->Close();
  // The explicit length is 30: 1+2+4+8+4+8 bytes of numbers plus three for "key".
  EXPECT_EQ(contents("n.bin"),
            std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f"
                        "\xff\xff\xff\xfe\xff\xff\xff\xff\xff\xff\xff\xfd"
                        "key",
                        30));

  auto in = BinaryStream::Open(folder / "n.bin");
  ASSERT_TRUE(in);
  EXPECT_EQ(in->Length(), 30u);
  EXPECT_EQ(in->ReadUInt8(), 0x01);
  EXPECT_EQ(in->ReadUInt16(), 0x0203);
  EXPECT_EQ(in->ReadUInt32(), 0x04050607u);
  EXPECT_EQ(in->ReadUInt64(), 0x08090a0b0c0d0e0fULL);
  EXPECT_EQ(in->ReadInt32(), -2);
  EXPECT_EQ(in->ReadInt64(), -3);
  EXPECT_FALSE(in->EndOfFile());
  // Asking for 10 bytes with only three left returns those three.
  EXPECT_EQ(in->Read(10), "key");  // short at the end
  EXPECT_TRUE(in->EndOfFile());
  // Reading past the end yields 0 and leaves LastErrorCode at 0.
  EXPECT_EQ(in->ReadUInt32(), 0u);
  EXPECT_EQ(in->LastErrorCode(), 0);

  // Little-endian reads the bytes 02 03 at position 1 as 0x0302 and advances the position by two,
  // to 3.
  in->SetPosition(1);
  in->LittleEndian = true;
  EXPECT_EQ(in->ReadUInt16(), 0x0302);
  EXPECT_EQ(in->Position(), 3u);
}

TEST_F(StreamTest, CreateEmptiesAppendAddsAndLengthTruncates) {
  std::ofstream(folder / "f.bin") << "old contents";
  auto stream = BinaryStream::Create(folder / "f.bin");
  ASSERT_TRUE(stream);
  // Create empties a file that already exists.
  EXPECT_EQ(stream->Length(), 0u);
  stream->Write("abcdef");
  stream->SetPosition(2);
  EXPECT_EQ(stream->Read(2), "cd");
  // After reading "cd" the position is 4, so "XY" overwrites "ef"; SetLength(5) then cuts the file
  // to "abcdX".
  stream->Write("XY");  // reading then writing at the same place
  stream->SetLength(5);
  stream->Close();
  EXPECT_EQ(contents("f.bin"), "abcdX");

  auto append = BinaryStream::Append(folder / "f.bin");
  ASSERT_TRUE(append);
  // Append writes at the end, and 0x4142 goes out big-endian as "AB".
  append->WriteUInt16(0x4142);
  append->Close();
  EXPECT_EQ(contents("f.bin"), "abcdXAB");

  EXPECT_FALSE(BinaryStream::Open(folder / "missing"));
  EXPECT_FALSE(BinaryStream::Create(folder / "no" / "such" / "folder"));
  auto readOnly = BinaryStream::Open(folder / "f.bin");
  // Open gives a read-only stream, so writing sets a non-zero error code.
  readOnly->Write("z");
  EXPECT_NE(readOnly->LastErrorCode(), 0);
}

TEST_F(StreamTest, TextLinesWrittenAppendedAndReadWithAnyLineEnding) {
  auto out = fw::TextOutputStream::Create(folder / "log.txt");
  ASSERT_TRUE(out);
  out->WriteLine("first");
  out->Write("sec");
  out->WriteLine("ond");
  EXPECT_TRUE(out->Close());
  auto more = fw::TextOutputStream::Append(folder / "log.txt");
  ASSERT_TRUE(more);
  more->WriteLine("third");
  EXPECT_TRUE(more->Close());
  EXPECT_EQ(contents("log.txt"), "first\nsecond\nthird\n");
  EXPECT_FALSE(fw::TextOutputStream::Append(folder / "no" / "log.txt"));

  std::ofstream(folder / "mixed.txt", std::ios::binary) << "a\r\nb\rc\n\nd";
  auto in = fw::TextInputStream::Open(folder / "mixed.txt");
  ASSERT_TRUE(in);
  // CRLF, a lone CR and a lone LF each end one line, and an empty line reads as "".
  for (const char* expected : {"a", "b", "c", ""}) EXPECT_EQ(in->ReadLine(), expected);
  EXPECT_FALSE(in->EndOfFile());
  // The last line has no ending, so ReadLine has not reached the end; ReadAll returns the rest.
  EXPECT_EQ(in->ReadAll(), "d");
  EXPECT_TRUE(in->EndOfFile());
  // At the end of the file ReadLine returns an empty string.
  EXPECT_EQ(in->ReadLine(), "");
}
