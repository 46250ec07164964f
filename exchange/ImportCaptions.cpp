// Header mode: the captions of an input's header lines set the columns of
// the fields they name.
#include "exchange/ImportRun.h"
#include "exchange/ImportRunShared.h"

#include "common/Language.h"
#include "common/LineReader.h"

#include <algorithm>
#include <unordered_map>

namespace velto {

void TImportRun::mapHeaderCaptions(std::string_view Bytes)
{
    // Every key once, so that a header of many captions costs one look-up
    // per caption.
    std::unordered_map<std::string, std::vector<TImpDat*>> keys;
    for (TImpDat& d : stklDef_)
        keys[sameTextKey(d.Name)].push_back(&d);
    for (TImpDat& d : matDef_)
        keys[sameTextKey(d.Name)].push_back(&d);
    // The columns each key's caption stands in, and the column it stood in
    // last (lines top down, columns left to right).
    struct Found {
        std::string caption;
        std::vector<int> columns;
        int last = 0;
    };
    std::vector<std::pair<std::vector<TImpDat*>*, Found>> found;

    const std::string sep = inputSeparator();
    const int start = std::max(driver_.Start, 0);
    const int header = std::max(driver_.Header, 0);
    int index = 0;
    // Only the header lines carry captions: a data value that happens to
    // equal a key must not move that key's column.
    std::string line;
    for (TTextLines lines(Bytes, 0, false); lines.Next(line);) {
        if (line.empty())
            continue;
        const int i = index++;
        if (i < start || semicolonsOnly(line))
            continue;
        if (i >= start + header)
            break;
        int column = 0;
        std::size_t from = 0;
        for (;;) {
            const std::size_t end = sep.empty() ? std::string::npos : line.find(sep[0], from);
            std::string text = line.substr(from, end == std::string::npos ? std::string::npos : end - from);
            ++column;
            text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
            text = decode(text);
            if (!text.empty()) {
                const auto k = keys.find(sameTextKey(text));
                if (k != keys.end()) {
                    auto f = std::find_if(found.begin(), found.end(), [&](const auto& e) { return e.first == &k->second; });
                    if (f == found.end())
                        f = found.insert(found.end(), {&k->second, {TrimText(text), {}, 0}});
                    if (std::find(f->second.columns.begin(), f->second.columns.end(), column) == f->second.columns.end())
                        f->second.columns.push_back(column);
                    f->second.last = column;
                }
            }
            if (end == std::string::npos)
                break;
            from = end + 1;
        }
    }
    for (auto& [defs, f] : found) {
        // Each caption sets the column of the keys it names, so of a caption
        // that stands more than once the last one counts. The user is told
        // which column was read, before anything is written.
        for (TImpDat* d : *defs)
            d->Column = f.last;
        if (f.columns.size() < 2)
            continue;
        std::sort(f.columns.begin(), f.columns.end());
        std::string columns;
        for (int c : f.columns)
            columns += (columns.empty() ? "" : ", ") + std::to_string(c);
        notes_.push_back({row_.File, 0, false,
                          LangText("FORMMAIN", "ImpUeberschrift") + " \"" + f.caption + "\" "
                              + LangText("FORMMAIN", "ImpInSpalten") + " " + columns + "; "
                              + LangText("FORMMAIN", "ImpGelesenWird") + " " + std::to_string(f.last)});
    }
}

void TImportRun::SetCaptionColumn(const std::string& Caption, int Column)
{
    const std::string key = sameTextKey(Caption);
    for (TImpDat& d : stklDef_)
        if (sameTextKey(d.Name) == key)
            d.Column = Column;
    for (TImpDat& d : matDef_)
        if (sameTextKey(d.Name) == key)
            d.Column = Column;
}

} // namespace velto
