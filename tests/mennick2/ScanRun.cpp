/*
 * Drives one scanner process through its prompt dialogue and sorts what it prints into finds and
 * errors. The helpers then compare finds as sets and written output as a multiset of
 * "FORMAT:bytes" strings. RunScanner waits for the first prompt and sends the options together
 * with the types folder. Unless -z is among the options, it also waits for the source prompt and
 * sends the image, then reads everything up to the next prompt.
 */
#include "ScanRun.h"

#include <gtest/gtest.h>

#include <fstream>

namespace mennick_test {
RunResult RunScanner(const std::string& options, const std::string& image,
                     const std::map<std::string, std::string>& env) {
    MennickProcess scanner(env);
    EXPECT_EQ(scanner.next(), "Dastrel,prompt:");
    scanner.send(options + " -a " + TypesFolder() + "//");
    RunResult result;
    std::vector<std::string> lines;
    // Without -z the scanner stops at a source prompt, so the lines printed up to that point are
    // kept and the image path is sent; with -z no source is asked for.
    if (options.find("-z") == std::string::npos) {
        lines = scanner.until("Dastrel,SourceFile,prompt:");
        scanner.send("-d " + image + "//");
    }
    for (const std::string& line : scanner.until("Dastrel,prompt:")) lines.push_back(line);
    for (const std::string& line : lines) {
        if (IsFoundLine(line)) result.found.push_back(ParseFoundLine(line));
        if (line.rfind("Dastrel,Error,", 0) == 0) result.errors.push_back(line);
        // A file-type line becomes a find with zero start and length, holding the text after the
        // 19-character prefix "Dastrel,0,FileType,".
        if (line.rfind("Dastrel,0,FileType,", 0) == 0) result.found.push_back({0, 0, "", line.substr(19), ""});
    }
    scanner.send("q");
    scanner.rest();
    return result;
}

// Duplicates collapse: two lines with the same start, length and format give a single Find, and
// any other field of the line is dropped.
std::set<Find> AsFinds(const std::vector<FoundLine>& found) {
    std::set<Find> out;
    for (const FoundLine& f : found) out.insert({f.start, f.length, f.format});
    return out;
}

std::string Difference(const std::set<Find>& found, const std::set<Find>& expected) {
    std::string text;
    // Reports each find of `a` that `b` lacks, one per line, for example "missing JPEG at 65536
    // length 2048".
    auto describe = [&](const char* what, const std::set<Find>& a, const std::set<Find>& b) {
        for (const Find& f : a)
            if (!b.count(f))
                text += std::string(what) + " " + std::get<2>(f) + " at " + std::to_string(std::get<0>(f)) + " length " +
                        std::to_string(std::get<1>(f)) + "\n";
    };
    describe("missing", expected, found);
    describe("extra", found, expected);
    return text;
}

const Fixture& AllSamples() { return SamplesOf("mennick2", "--variants 2"); }

std::vector<std::pair<std::string, std::string>> SampleList() {
    std::ifstream manifest(AllSamples().samples + "/manifest.tsv");
    std::vector<std::pair<std::string, std::string>> rows;
    for (std::string file, format; manifest >> file >> format;) rows.emplace_back(file, format);
    return rows;
}

std::multiset<std::string> WrittenFiles(const std::string& folder) {
    std::multiset<std::string> written;
    // Only one level deep: each file directly under a format folder is read whole, and the
    // multiset keeps byte-identical duplicates apart.
    for (const std::string& format : FilesIn(folder))
        for (const std::string& name : FilesIn(folder + "/" + format))
            written.insert(format + ":" + ReadFile(folder + "/" + format + "/" + name));
    return written;
}

}  // namespace mennick_test
