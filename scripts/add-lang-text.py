#!/usr/bin/env python3
"""Adds or replaces one text in a shipped language file, keeping its code
page and CR LF line ends (editors tend to save UTF-8 and LF).

usage: add-lang-text.py FILE SECTION KEY TEXT [--codepage cp1252]
The text is given in UTF-8; the section is created at the end when missing;
sections and keys match without regard to case, as the INI rules say."""
import sys

def main():
    args = sys.argv[1:]
    cp = "cp1252"
    if "--codepage" in args:
        i = args.index("--codepage")
        cp = args[i + 1]
        del args[i:i + 2]
    if len(args) != 4:
        sys.exit(__doc__)
    path, section, key, text = args
    with open(path, "rb") as f:
        lines = f.read().decode(cp).replace("\r\n", "\n").split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    start = None
    for i, line in enumerate(lines):
        s = line.strip()
        if s.startswith("[") and s.endswith("]") and s[1:-1].strip().lower() == section.lower():
            start = i
            break
    if start is None:
        if lines and lines[-1].strip():
            lines.append("")
        lines += ["[%s]" % section, "%s=%s" % (key, text)]
    else:
        end = start + 1
        while end < len(lines) and not lines[end].strip().startswith("["):
            end += 1
        for i in range(start + 1, end):
            if "=" in lines[i] and lines[i].split("=", 1)[0].strip().lower() == key.lower():
                lines[i] = "%s=%s" % (key, text)
                break
        else:
            insert = end
            while insert > start + 1 and not lines[insert - 1].strip():
                insert -= 1
            lines.insert(insert, "%s=%s" % (key, text))
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode(cp, errors="replace"))

main()
