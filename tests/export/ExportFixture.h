// The fixture order "Kunde" and a driver over it, shared by the run and
// window tests.
#pragma once

#include "ExportSupport.h"

#include <QDir>

namespace velto::test {

// The fixture order "Kunde": two materials and a collective order beside them.
//
// Kunde.S01, material Eiche, NC base name "Kunde#Eiche":
//   element 12: Elnr 100, Teilbez "Deckel", 5000 x 3000 tenths, Zusinfo
//     "z{@}i", with a companion record in Kunde.Z01;
//   element 13: Elnr 101, Teilbez "Boden", 6000 x 4000, no companion record.
// Kunde.S02, material Buche, one short element 1: Elnr 7, 8000 x 4005, no
//   companion file, no result file.
// Kunde.S00: a collective order, which is not a material of the order.
inline const char* const S01 =
    "\"Zuta2000\" 1 \"Eiche\" 190 \"Kunde#Eiche\" 100 e\r\n"
    "A 0 e\r\n"
    "\r\n"
    "E 12 100 \"Pos 3\" 2 5000 3000 10 0 0 0 20 0 0 0 1 2 2 2 5010 3005 1 1 0 \"A-7\" \"Deckel\" \"KV\" \"\" \"\" "
    "\"\" \"iv\" \"\" \"\" \"\" \"Bi\" \"Ba\" \"z{@}i\" \"1010\" 5 0 0 0 1 2 3 3 3 3 3 3 \"t2\" \"t1\" 4500 4500 0 0 0 "
    "0 0 0\r\n"
    "E 13 101 \"Pos 4\" 1 6000 4000 0 0 0 0 0 0 0 0 2 2 2 2 6000 4000 1 1 0 \"\" \"Boden\" \"\" \"\" \"\" \"\" \"\" "
    "\"\" \"\" \"\" \"\" \"\" \"\" \"0010\" 0 0 0 0 3 3 3 3 3 3 3 3 \"\" \"\" 0 0 0 0 0 0 0 0\r\n";
// G: GWlinks 45 degrees, GWrehi 12.5; K: codes HL 3, HR 0 (becomes 3), VL 1,
// VR 3; the vl corner has saum 1, dicke 2, kind 1, kb "KVL", info "info vl".
inline const char* const Z01 =
    "E 12 G 4500 0 0 0 0 0 0 1250 K 3 0 1 3 0 0 10 0 0 0 20 0 0 0 0 0 2 2 1 2 \"\" \"\" \"KVL\" \"\" \"\" \"\" "
    "\"info vl\" \"\" Z 1 z 1\r\n";
inline const char* const S02 = "\"Zuta2000\" 1 \"Buche\" 190 \"Kunde#Buche\" 100 e\r\nE 1 7 \"P1\" 3 8000 4005\r\n";
inline const char* const S00 = "\"Zuta2000\" 1 \"---\" 0 \"\" 100 e\r\nA 1 e\r\nLA \"Kunde.S01\" M\"Eiche\" N\"Kunde#Eiche\" e\r\n";
// The result of Eiche: a remnant before the first plan (count 0), a board
// used 3 times and one not used, one plan of count 3 with a remnant.
inline const char* const NCR =
    "26\r\n"
    "K0 000 M1 S0 G0 0 0 0 1 R9 777 555 f\"0000\" s01 e\r\n"
    "MF1 L28000 B20700 s9997 i3 a2 v0 h0 l0 r0 p0 T0 t\"0\" e\r\n"
    "MF2 L30000 B20000 s10 i0 a2 v0 h0 l0 r0 p0 T0 t\"0\" e\r\n"
    "A0 000 K1 Z1 P1 M100 G0 0 0 0 1 f\"1000000000000000\" S3 L28000 B20700 T0 t\"0\" s01 e\r\n"
    "A0 000 K1 Z1 P1 M200 G0 0 0 0 1 f\"1000000000000000\" S1 s01 e\r\n"
    "K0 000 M500 S1 G0 0 0 0 1 R4 12000 6005 f\"0000\" s02 e\r\n"
    "e\r\n"
    "E\r\n";

inline const char* const Driver =
    "[GLOBAL]\r\nExpfile=out.txt\r\nLiRand=2\r\n"
    "[CONFIG]\r\n"
    "Header_Auftrag=\"Auftrag {Aufkb}{@}\r\n"
    "Footer_Auftrag=\"Ende{@}{@}x{y\r\n"
    "Header_Material=\"Material {Matbez} [{MatNr}]{@}\r\n"
    "Zeile_Material=\"{Matart}{MatNr};{MatLg};{MatBr};{MatStuck}{@}\r\n"
    "Footer_Material=\"--{@}\r\n"
    "Header_Teile=\r\n"
    "Zeile_Teile=\"{Elnr}|{Teilbez}|{ZusLange}|{ zusbreite }|{Kantevlkb}|{GWlinks}|{GWrehi}|{KanteAusbGWHR}|"
    "{Plakb}|{Zusinfo}{@}\r\n"
    "Header_Reste=\"Reste:{@}\r\n"
    "Zeile_Reste=\"R{RestNr} {RestLg}x{RestBr} {RestStk}{@}\r\n"
    "[Aufkb]\r\nDim=20\r\n[Matbez]\r\nDim=10\r\n[MatNr]\r\nMinFeldbreite=2\r\n[Matart]\r\nDim=10\r\n"
    "[MatLg]\r\nMinFeldbreite=6\r\n[MatBr]\r\nNachkomma=1\r\nMinFeldbreite=6\r\n[MatStuck]\r\nMinFeldbreite=1\r\n"
    "[Elnr]\r\nMinFeldbreite=4\r\n[Teilbez]\r\nDim=4\r\nMinFeldbreite=6\r\nLinksb=True\r\nAllgross=True\r\n"
    "[ZusLange]\r\nNachkomma=1\r\nMinFeldbreite=7\r\n[zusbreite]\r\nDim=*2\r\nNachkomma=2\r\nMinFeldbreite=8\r\n"
    "[Kantevlkb]\r\nDim=5\r\n[GWlinks]\r\nMinFeldbreite=3\r\n[GWrehi]\r\nNachkomma=2\r\nMinFeldbreite=6\r\n"
    "[KanteAusbGWHR]\r\nMinFeldbreite=1\r\n[Plakb]\r\nDim=10\r\n[Zusinfo]\r\nDim=10\r\n"
    "[RestNr]\r\nMinFeldbreite=1\r\n[RestLg]\r\nNachkomma=1\r\nMinFeldbreite=6\r\n"
    "[RestBr]\r\nNachkomma=1\r\nMinFeldbreite=5\r\n[RestStk]\r\nMinFeldbreite=1\r\n";

struct OrderFixture {
    GlobalsGuard guard;
    TempFolder t;
    std::string orders, nc;
    OrderFixture()
    {
        QDir(QString::fromStdString(t.path())).mkpath("auftr");
        QDir(QString::fromStdString(t.path())).mkpath("nc");
        orders = t.file("auftr/");
        nc = t.file("nc/");
        NCDatenPfad = nc;
        writeBytes(orders + "Kunde.S01", S01);
        writeBytes(orders + "kunde.z01", Z01);
        writeBytes(orders + "Kunde.S02", S02);
        writeBytes(orders + "Kunde.S00", S00);
        writeBytes(orders + "Anders.S01", S02);
        writeBytes(nc + "Kunde#Eiche.ncr", NCR);
        writeBytes(t.file("test.exp"), Driver);
        SetDecimalSeparator(",");
    }
};

} // namespace velto::test
