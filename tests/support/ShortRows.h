// Short rows, written and counted cheaply, for the tests and benchmarks of
// the bounds on what the program holds: an order file of one material whose
// rows are "E <id>" lines (the reader gives a row's missing fields their
// defaults), and import input whose rows are "1;2;3;4;5" lines. Each by its
// number of rows, or as many as fill a number of bytes. Import rows that
// are each dropped with a note of their own. And order files filled with
// the other lines of an order: blocks, members, grooves.
#pragma once

#include <cstddef>
#include <limits>
#include <map>
#include <string>

namespace velto::test {

inline constexpr std::size_t Unbounded = std::numeric_limits<std::size_t>::max();

// Lines Line(i) for i = 1 ... Count, each ended by CR LF; no more than fit
// in Bytes.
template <class LineFn>
std::string GeneratedLines(std::size_t Count, LineFn&& Line, std::size_t Bytes = Unbounded)
{
    std::string s;
    if (Bytes != Unbounded)
        s.reserve(Bytes);
    for (std::size_t i = 1; i <= Count; ++i) {
        const std::string l = std::string(Line(i)) + "\r\n";
        if (s.size() + l.size() > Bytes)
            break;
        s += l;
    }
    return s;
}

// The first line of an order file of Material.
inline std::string OrderFileHeader(const std::string& Material = "Eiche")
{
    return "\"Zuta2000\" 1 \"" + Material + "\" 190 \"\" 100 e\r\nA 0 e\r\n";
}

inline std::string ShortRowsOrderFile(std::size_t Rows, const std::string& Material = "Eiche")
{
    return OrderFileHeader(Material) + GeneratedLines(Rows, [](std::size_t id) { return "E " + std::to_string(id); });
}

// An order file of at most Bytes bytes.
inline std::string ShortRowsOrderFileOfSize(std::size_t Bytes, const std::string& Material = "Eiche")
{
    const std::string head = OrderFileHeader(Material);
    return head
        + GeneratedLines(Unbounded, [](std::size_t id) { return "E " + std::to_string(id); }, Bytes - head.size());
}

inline std::string ShortImportRows(std::size_t Rows, std::size_t Bytes = Unbounded)
{
    return GeneratedLines(Rows, [](std::size_t) { return "1;2;3;4;5"; }, Bytes);
}

// Import rows of order K1 and material Eiche whose length is no number,
// each a different text, as many as fit in Bytes: every row is dropped with
// a note that no other row shares.
inline std::string DroppedImportRows(std::size_t Bytes)
{
    return GeneratedLines(
        Unbounded, [](std::size_t i) { return "K1;Eiche;x" + std::to_string(i) + ";3;1;a"; }, Bytes);
}

// Order files filled with one kind of line that the bound on rows does not
// count.
enum class ManyLines {
    MembersOfOneBlock,      // "B 1" lines: one block and its members
    DistinctBlocks,         // "B 1", "B 2" ...: blocks
    GroovesOfOneRow,        // groove lines of row 1
    MembersOfOneSavedBlock, // member lines as the save writes them, all of one block
    GroovesInFullRows,      // groove lines as the save writes them, 999 to a row
};
inline constexpr ManyLines AllManyLines[] = {ManyLines::MembersOfOneBlock, ManyLines::DistinctBlocks,
                                             ManyLines::GroovesOfOneRow, ManyLines::MembersOfOneSavedBlock,
                                             ManyLines::GroovesInFullRows};

inline const char* ManyLinesName(ManyLines Kind)
{
    switch (Kind) {
    case ManyLines::MembersOfOneBlock: return "members of one block";
    case ManyLines::DistinctBlocks: return "distinct blocks";
    case ManyLines::GroovesOfOneRow: return "grooves of one row";
    case ManyLines::MembersOfOneSavedBlock: return "members of one block as saved";
    case ManyLines::GroovesInFullRows: return "grooves in full rows";
    }
    return "";
}

// Whether the lines are as the save writes them, so that their order opens
// (the other kinds are past a bound).
inline bool ManyLinesAsSaved(ManyLines Kind)
{
    return Kind == ManyLines::MembersOfOneSavedBlock || Kind == ManyLines::GroovesInFullRows;
}

// The files of order <base> by extension ("S01", "N01"): one row (2,700
// rows for GroovesInFullRows) and the file of the lines, of Bytes at most.
inline std::map<std::string, std::string> OrderFilesOfManyLines(ManyLines Kind, std::size_t Bytes)
{
    const std::string one = ShortRowsOrderFile(1);
    auto upTo = [Bytes](const std::string& Head, auto&& Line) {
        return Head + GeneratedLines(Unbounded, Line, Bytes - Head.size());
    };
    switch (Kind) {
    case ManyLines::MembersOfOneBlock:
        return {{"S01", upTo(one, [](std::size_t) { return "B 1"; })}};
    case ManyLines::DistinctBlocks:
        return {{"S01", upTo(one, [](std::size_t i) { return "B " + std::to_string(i); })}};
    case ManyLines::GroovesOfOneRow:
        return {{"S01", one}, {"N01", upTo("", [](std::size_t) { return "1 2 0 0 1"; })}};
    case ManyLines::MembersOfOneSavedBlock:
        return {{"S01", upTo(one, [](std::size_t) { return "B 1 1 0 0 0 0 0"; })}};
    case ManyLines::GroovesInFullRows:
        return {{"S01", ShortRowsOrderFile(2700)},
                {"N01", upTo("", [](std::size_t i) { return std::to_string(i / 999 + 1) + " 2 0 0 1 0 0 0 0 0 0 0"; })}};
    }
    return {};
}

} // namespace velto::test
