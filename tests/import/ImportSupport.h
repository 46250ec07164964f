// Helpers of the import tests: a program folder of its own (Daten with the
// shipped Konfig.txt, SPRACHEN, Treiber, Material, Auftraege), file bytes,
// and an import window stand-in that records messages and answers as told.
#pragma once

#include "tests/support/FileBytes.h"

#include "common/Defaults.h"
#include "common/Language.h"
#include "common/Paths.h"
#include "exchange/ImportRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <deque>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace velto::test {

// A program folder laid out like the shipped one; paths, defaults and the
// message texts point at it while it lives.
struct ProgramFolder {
    QTemporaryDir dir;
    std::string root;
    ProgramFolder()
    {
        root = dir.path().toStdString() + "/";
        for (const char* sub : {"Daten", "SPRACHEN", "Treiber", "Material", "Auftraege"})
            QDir(dir.path()).mkpath(QString::fromLatin1(sub));
        const std::string src = std::string(VELTO_SOURCE_DIR) + "/data/";
        writeBytes(root + "Daten/Konfig.txt", readBytes(src + "Daten/Konfig.txt"));
        writeBytes(root + "SPRACHEN/Deutsch.txt", readBytes(src + "SPRACHEN/Deutsch.txt"));
        InitPaths(root);
        LoadKonfigDefaults(KonfigDatei);
        ReloadLanguageFile();
        NoZugriff = "NOACCESS";
        NoCreat1 = "NOCREATE1";
        NoCreat2 = "NOCREATE2";
        FileExist1 = "EXISTS1";
        FileExist2 = "EXISTS2";
        Writeprotect1 = "WRITEPROTECT";
        Matnotexist1 = "Die Materialdatei";
        Matnotexist2 = "existiert nicht.";
        Matnotexist3 = "Soll sie angelegt werden?";
        txtandernin = "umbenennen in";
        SaveAsTitle = "Speichern unter";
        MsgBoxCaption = "Info";
    }
    std::string driver(const std::string& name) const { return root + "Treiber/" + name; }
    std::string material(const std::string& name) const { return Materiallistenpfad + name; }
    std::string order(const std::string& name) const { return Stucklistenpfad + name; }
    std::string file(const std::string& name) const { return root + name; }
    std::vector<std::string> names(const std::string& folder) const
    {
        std::vector<std::string> out;
        for (const QString& f : QDir(QString::fromStdString(folder)).entryList(QDir::Files, QDir::Name))
            out.push_back(f.toStdString());
        return out;
    }
};

struct RecordingUi : TImportUi {
    std::vector<std::string> texts;
    std::vector<int> flags;           // the buttons and icon of each message
    std::deque<int> answers;          // answers to give, IdYes when empty
    std::string chosenMaterial;       // ChooseMaterialFile picks this when not empty
    std::deque<std::string> orders;   // ChooseOrderFile picks these in turn, then cancels
    std::vector<std::string> proposed; // the names the order dialog was opened with
    int MessageBox(const std::string& Text, const std::string&, int Flags) override
    {
        texts.push_back(Text);
        flags.push_back(Flags);
        if (answers.empty())
            return IdYes;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    bool ChooseMaterialFile(const std::string&, const std::string&, std::string& FileName) override
    {
        if (chosenMaterial.empty())
            return false;
        FileName = chosenMaterial;
        return true;
    }
    bool ChooseOrderFile(const std::string&, const std::string&, std::string& FileName) override
    {
        proposed.push_back(FileName);
        if (orders.empty())
            return false;
        FileName = orders.front();
        orders.pop_front();
        return true;
    }
};

} // namespace velto::test
