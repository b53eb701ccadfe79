// A PDF in two or three pieces with other data between them: its cross
// reference lists where each object begins, and the pieces are put together
// so that every object stands at its listed offset, the deflated stream the
// first piece ends in telling the right end from the wrong ones.
#include "MennickProcess.h"
#include "Samples.h"
#include "ScanRun.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>
#include <zlib.h>

using namespace mennick_test;

namespace {

enum class CrossReference { Table, Stream, StreamWithRowPredictor };

std::string deflated(const std::string& bytes) {
  uLongf size = compressBound(bytes.size());
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size,
            reinterpret_cast<const Bytef*>(bytes.data()), bytes.size(), 9);
  out.resize(size);
  return out;
}

// A PDF of `pages` content streams of page-like text, deflated, each a few
// sectors long, ended by the cross reference of the kind asked for.
std::string makePdf(int pages, uint32_t seed, CrossReference kind) {
  std::string out = "%PDF-1.5\n%\xe2\xe3\xcf\xd3\n";
  std::vector<size_t> offsets;
  auto object = [&](const std::string& body) {
    offsets.push_back(out.size());
    out += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
  };
  object("<< /Type /Catalog /Pages 2 0 R >>");
  object("<< /Type /Pages /Count " + std::to_string(pages) + " >>");
  const std::string noise = RandomBytes(64 * 1024, seed);
  for (int page = 0; page < pages; ++page) {
    std::string text;
    for (size_t line = 0; text.size() < 6000; ++line)
      text += "BT /F1 11 Tf 72 " + std::to_string(700 - line % 60 * 11) + " Td (" +
              std::to_string(static_cast<uint8_t>(noise[(page * 97 + line) % noise.size()])) +
              " words " + std::to_string(line * 31 % 977) + ") Tj ET\n";
    const std::string data = deflated(text + noise.substr(page * 1000 % 60000, 1500));
    object("<< /Length " + std::to_string(data.size()) + " /Filter /FlateDecode >>\nstream\n" +
           data + "\nendstream");
  }
  const size_t count = offsets.size() + 1, at = out.size();
  if (kind == CrossReference::Table) {
    out += "xref\n0 " + std::to_string(count) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
      char entry[21];
      std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
      out += entry;
    }
    out += "trailer\n<< /Size " + std::to_string(count) + " /Root 1 0 R >>\n";
  } else {
    offsets.push_back(at);  // the stream lists itself
    std::string rows, previous(5, '\0');
    for (size_t i = 0; i <= offsets.size(); ++i) {
      const uint64_t offset = i ? offsets[i - 1] : 0;
      std::string row = {static_cast<char>(i ? 1 : 0), static_cast<char>(offset >> 16),
                         static_cast<char>(offset >> 8), static_cast<char>(offset),
                         static_cast<char>(i ? 0 : 255)};
      if (kind == CrossReference::StreamWithRowPredictor) {
        std::string up(1, '\2');
        for (size_t b = 0; b < row.size(); ++b)
          up += static_cast<char>(static_cast<uint8_t>(row[b] - previous[b]));
        previous = row;
        row = up;
      }
      rows += row;
    }
    const std::string data = deflated(rows);
    out += std::to_string(offsets.size()) + " 0 obj\n<< /Type /XRef /Size " +
           std::to_string(offsets.size() + 1) + " /W [1 3 1] /Root 1 0 R /Length " +
           std::to_string(data.size()) + " /Filter /FlateDecode" +
           (kind == CrossReference::StreamWithRowPredictor
                ? " /DecodeParms << /Predictor 12 /Columns 5 >>"
                : "") +
           " >>\nstream\n" + data + "\nendstream\nendobj\n";
  }
  return out + "startxref\n" + std::to_string(at) + "\n%%EOF\n";
}

std::string padded(const std::string& bytes, uint32_t seed) {
  return bytes + RandomBytes((512 - bytes.size() % 512) % 512, seed);
}

// `pdf` laid at offset 65536 of an image, cut at `splits` (sector
// boundaries of the file), with `between[i]` after the i-th cut.
std::string splitImage(const std::string& pdf, const std::vector<uint64_t>& splits,
                       const std::vector<std::string>& between) {
  std::string image = RandomBytes(65536, 81);
  uint64_t from = 0;
  for (size_t i = 0; i < splits.size(); ++i) {
    image += pdf.substr(from, splits[i] - from) + padded(between[i], 82 + i);
    from = splits[i];
  }
  return image + pdf.substr(from) + RandomBytes(65536, 85);
}

uint64_t sectorAt(const std::string& file, double part) {
  return static_cast<uint64_t>(file.size() * part) / 512 * 512;
}

}  // namespace

TEST(MennickFragments, APdfInPiecesIsJoinedSoThatEveryObjectStandsWhereItsTableSays) {
  const std::string table = makePdf(12, 90, CrossReference::Table);
  const std::string stream = makePdf(12, 91, CrossReference::Stream);
  const std::string predicted = makePdf(9, 92, CrossReference::StreamWithRowPredictor);
  const std::string otherPdf = makePdf(6, 93, CrossReference::Table);
  const std::string jpeg = ReadWholeFile(SamplePath("JPEG")),
                    png = ReadWholeFile(SamplePath("PNG"));
  const std::string zeros(3000, '\0');
  // a copy of the table PDF's second piece with one byte of the stream it
  // begins in changed: every object past it reads right, but that stream
  // does not inflate; the true piece follows it in the gap
  const uint64_t half = sectorAt(table, 0.5);
  std::string spoilt = table.substr(half);
  spoilt[40] = static_cast<char>(spoilt[40] ^ 0x20);
  const struct {
    std::string name, pdf;
    std::vector<uint64_t> splits;
    std::vector<std::string> between;
    std::multiset<std::string> alsoFound;
  } cases[] = {
      {"table around a PDF", table, {half}, {otherPdf}, {"PDF:" + otherPdf}},
      {"stream around a JPEG", stream, {sectorAt(stream, 0.4)}, {jpeg}, {"JPEG:" + jpeg}},
      {"predicted rows around zeros", predicted, {sectorAt(predicted, 0.7)}, {zeros}, {}},
      {"table around a spoilt copy", table, {half}, {RandomBytes(1024, 86) + spoilt}, {}},
      {"three pieces, table",
       table,
       {sectorAt(table, 0.3), sectorAt(table, 0.6)},
       {jpeg, zeros},
       {"JPEG:" + jpeg}},
      {"three pieces, stream",
       stream,
       {sectorAt(stream, 0.25), sectorAt(stream, 0.8)},
       {otherPdf, png},
       {"PDF:" + otherPdf, "PNG:" + png}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::multiset<std::string> expected = c.alsoFound;
    expected.insert("PDF:" + c.pdf);
    const std::multiset<std::string> written =
        WrittenFromImage(splitImage(c.pdf, c.splits, c.between));
    EXPECT_TRUE(written == expected) << WrittenDifference(written, expected);
  }
}

// A table that lists an object where it is not: no cut makes every object
// stand where it says, so nothing is joined; the PDF is written as it lies,
// from its header to its end marker.
TEST(MennickFragments, APdfWhoseTableIsWrongIsNotJoined) {
  std::string pdf = makePdf(12, 94, CrossReference::Table);
  const uint64_t split = sectorAt(pdf, 0.5);
  auto entry = [](size_t offset) {
    char text[21];
    std::snprintf(text, sizeof text, "%010zu 00000 n \n", offset);
    return std::string(text);
  };
  const size_t fifth = pdf.find("\n5 0 obj") + 1, listed = pdf.find(entry(fifth));
  ASSERT_NE(listed, std::string::npos);
  pdf.replace(listed, 20, entry(fifth + 512));
  const std::string between = RandomBytes(2048, 95);
  const std::string image = splitImage(pdf, {split}, {between});
  const std::multiset<std::string> written = WrittenFromImage(image),
                                   expected = {"PDF:" + pdf.substr(0, split) + between +
                                               pdf.substr(split)};
  EXPECT_TRUE(written == expected) << WrittenDifference(written, expected);
}
