// Saves killed at a chosen moment of their commit, in a child process, for
// the tests of what the next opening, save or tidying makes of them.
#pragma once

#include "FilesSupport.h"

#include "platform/CaseFold.h"
#include "platform/FileGroup.h"
#include "tests/support/OtherProcess.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace velto::test {

// Where a save is killed.
enum class At {
    Step,       // right before step Kill of its commit (see killedAt)
    SecondName, // right after the Kill-th new file got its second name on a
                // folder without rename flags, its staged name not removed
    Journal,    // while its journal is written (Kill 1)
};

// Work in a child process, killed (exit code 9) where At says: for At::Step
// right before step Kill of its commit (1: the first put in place), or
// right before the first old file is dropped once the commit is decided
// (Kill 0): the first step that names a file a second time. The child's
// exit code.
inline int killedAt(int Kill, const std::function<bool()>& Work, At Where = At::Step)
{
    OtherProcess child([&](OtherProcess&) {
        int step = 0, names = 0, journals = 0;
        std::set<std::string> named;
        const SafeFilePutHook hook([&](const std::string& f) {
            const bool again = !named.insert(f).second;
            if (Where == At::Step && ((Kill > 0 && ++step == Kill) || (Kill == 0 && again)))
                ::_exit(9);
            return 0;
        });
        const SafeFileSecondNameHook linked([&](const std::string&) {
            if (Where == At::SecondName && ++names == Kill)
                ::_exit(9);
            return 0;
        });
        const SafeFileWriteHook writing([&](const std::string& f) {
            if (Where == At::Journal && f.ends_with(".journal") && ++journals == Kill)
                ::_exit(9);
            return 0;
        });
        return Work() ? 0 : 1;
    });
    return child.finish();
}

// Every name of Folder that begins with Prefix (in any letter case).
inline std::vector<std::string> namesStartingWith(const std::string& Folder, const std::string& Prefix)
{
    std::vector<std::string> out;
    for (const auto& [name, what] : snapshot(Folder))
        if (name.size() >= Prefix.size() && equalsNoCase(name.substr(0, Prefix.size()), Prefix))
            out.push_back(name);
    return out;
}

} // namespace velto::test
