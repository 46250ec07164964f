// Reading several order files into one order: the material records looked
// up across the files, the row ids made unique as each file adds rows, and
// the rows sorted once at the end.
#include "order/files/OrderFiles.h"

#include "common/LineReader.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace velto {

namespace {

// The key under which the members of blocks of a material are found for
// the rows of that material: trimmed and case-folded.
std::string memberMaterialKey(const std::string& Material)
{
    return QString::fromStdString(TrimText(Material)).toCaseFolded().toStdString();
}

} // namespace

// What the reading keeps from one file to the next. A row id changes only
// here, only to an id no row has, and the old id stays with the earlier
// row that has it: no id is ever given up. So the ids of the rows done are
// those in seen, largest is the largest id, every id below freeId is
// taken, and the members indexed under an id are all those that refer to
// it, as a pass over every row and block after each file would find them.
struct TOrderReading::State {
    std::size_t rowsDone = 0;   // rows whose ids are unique: the first ones
    bool anyDone = false;       // MakeAddedRowIdsUnique ran
    int32_t largest = 1;        // the largest id, at least 1
    std::unordered_set<int32_t> seen;
    // Every row's id, rows not yet made unique too; built when the largest
    // id is taken and new ids are looked for below it.
    std::unordered_set<int32_t> allIds;
    bool allIdsBuilt = false;
    int32_t freeId = 1;
    // Block members by material and the row id they refer to; built at the
    // first repeated id, then kept up with the blocks added.
    std::unordered_map<std::string, std::unordered_map<int32_t, std::vector<TBlockTeil*>>> members;
    bool membersBuilt = false;
    std::size_t blocksIndexed = 0;
    // Material records by SameTextTrimKey, in list order.
    std::unordered_map<std::u16string, std::vector<TMOrd*>> materials;
    std::size_t materialsIndexed = 0;

    void indexBlocks(TOrdDat& Ord)
    {
        for (; blocksIndexed < Ord.Blocke.size(); ++blocksIndexed) {
            TBlock& b = *Ord.Blocke[blocksIndexed];
            auto& ofMaterial = members[memberMaterialKey(b.Material.str())];
            for (TBlockTeil& t : b.Teile)
                ofMaterial[t.TeilNr].push_back(&t);
        }
    }
};

TOrderReading::TOrderReading(TOrdDat& Ord) : ord_(Ord), state_(std::make_unique<State>()) {}

TOrderReading::~TOrderReading() = default;

TMOrd* TOrderReading::FindMaterial(const std::string& Material)
{
    State& s = *state_;
    for (; s.materialsIndexed < ord_.Materialien.size(); ++s.materialsIndexed) {
        TMOrd* m = ord_.Materialien[s.materialsIndexed].get();
        s.materials[SameTextTrimKey(m->Material.str())].push_back(m);
    }
    const auto found = s.materials.find(SameTextTrimKey(Material));
    if (found != s.materials.end())
        for (TMOrd* m : found->second)
            if (SameTextTrim(m->Material.str(), Material))
                return m;
    return nullptr;
}

void TOrderReading::MakeAddedRowIdsUnique()
{
    // The rows done have unique ids and stand before the added ones: only
    // an added row can repeat an id.
    State& s = *state_;
    auto& rows = ord_.Elemente;
    s.anyDone = true;
    for (std::size_t i = s.rowsDone; i < rows.size(); ++i) {
        s.largest = std::max(s.largest, rows[i]->Nr);
        if (s.allIdsBuilt)
            s.allIds.insert(rows[i]->Nr);
    }
    if (s.membersBuilt)
        s.indexBlocks(ord_);
    for (; s.rowsDone < rows.size(); ++s.rowsDone) {
        TSTKL& row = *rows[s.rowsDone];
        // The id 0 is no row's: a B line naming it is a block line.
        if (row.Nr != 0 && s.seen.insert(row.Nr).second)
            continue;
        if (!s.membersBuilt) {
            s.indexBlocks(ord_);
            s.membersBuilt = true;
        }
        const int32_t oldId = row.Nr;
        int32_t newId = 0;
        if (s.largest < std::numeric_limits<int32_t>::max()) {
            newId = s.largest + 1;
        } else {
            // No id above the largest one: the lowest one no row has.
            if (!s.allIdsBuilt) {
                for (const auto& other : rows)
                    s.allIds.insert(other->Nr);
                s.allIdsBuilt = true;
            }
            while (s.allIds.count(s.freeId))
                ++s.freeId;
            newId = s.freeId;
        }
        if (s.allIdsBuilt)
            s.allIds.insert(newId);
        // The members that referred to the old id follow the row. No row
        // had the new id: members already under it (referring to no row)
        // are joined, not replaced.
        const auto m = s.members.find(memberMaterialKey(row.Plakb.str()));
        if (m != s.members.end()) {
            const auto old = m->second.find(oldId);
            if (old != m->second.end()) {
                std::vector<TBlockTeil*> moved = std::move(old->second);
                m->second.erase(old);
                for (TBlockTeil* t : moved)
                    t->TeilNr = newId;
                std::vector<TBlockTeil*>& under = m->second[newId];
                under.insert(under.end(), moved.begin(), moved.end());
            }
        }
        row.Nr = newId;
        s.seen.insert(newId);
        s.largest = std::max(s.largest, newId);
    }
}

void TOrderReading::SortRows()
{
    if (state_->anyDone)
        SortRowsByListPos(ord_);
}

void SortRowsByListPos(TOrdDat& Ord)
{
    std::stable_sort(Ord.Elemente.begin(), Ord.Elemente.end(),
                     [](const auto& a, const auto& b) { return a->ZeilenNr < b->ZeilenNr; });
}

} // namespace velto
