#!/usr/bin/env python3
"""Writes the hand-made seeds of the fuzz targets into corpus/ (the finds of scripts/fuzz.sh
are kept beside them). Each seed is a small case of the input layout the target describes."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
SEP = b"\x1f"


def profile(size, names, flags, section, key, value, file):
    return bytes([size, names, flags]) + SEP.join([section, key, value, file])


SEEDS = {
    "profile": {
        "plain": profile(150, 1 | (4 << 1), 0, b"Backup", b"DateRemind", b"01.02.2026",
                         b"[COMMON]\nNowText=now\n[Backup]\nDateType=day\nDateRemind=01.01.2026\n"),
        "crlf_quotes_comments": profile(
            10, 1 | (5 << 1), 1, b"backup", b"tasktext", b"x",
            b"; chores\r\n\r\n[Backup]\r\n  TaskText = \"quoted value\"  \r\n;k=v\r\n[Other]\r\n"),
        "no_final_eol_new_key": profile(4, 1 | (3 << 1), 2, b"Other", b"New", b"value",
                                        b"[Other]\rA=1\rB"),
        "new_section_utf8_cut": profile(
            5, 1 | (4 << 1), 0, b"Gr\xc3\xbc\xc3\x9fe", b"k", b"\xc3\xa4\xc3\xb6\xc3\xbc",
            b"[\xc3\x84rger]\nk=\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f\n[\xe6\x97\xa5\xe6\x9c\xac]\n"),
        "keys_above_sections_duplicates": profile(
            0, 40, 1, b"S", b"k", b"-12",
            b"k=top\n[S]\nk=-12\nk=second\n[s]\nk=third\n[]\n[ ]\nbare\n"),
        "integers": profile(8, 1 | (7 << 1), 0, b"N", b"v", b"0x1F",
                            b"[N]\nv= \t+2147483648junk\nw=-0\nx=99999999999\n"),
        "invalid_bytes": profile(3, 1 | (2 << 1), 2, b"\xff", b"\xfe", b"\xc3",
                                 b"[\xff\xc3]\n\xfe=\xe2\x82\n\x00[\x00]\n"),
        # Names in other case beyond ASCII, a Windows-1252 file, and a UTF-8 one written
        # with the UTF-8 mark put before it (flag 16).
        "other_case_utf8_mark": profile(
            150, 1 | (4 << 1), 16, b"\xc3\xbc" b"BUNG", b"dateremind", b"2026-05-14",
            b"[\xc3\x9c" b"bung]\r\nDateType=day\r\n[\xce\xa3\xce\xbf\xcf\x86\xce\xaf\xce\xb1]\r\nk=\xf0\x9f\x8c\xb1\r\n"),
        "windows_1252": profile(
            6, 1 | (2 << 1), 0, b"\xc3\x9c" b"bung", b"DateRemind", b"\xe6\xb0\xb4",
            b"[\xdc" b"bung]\r\nTaskText=Blumen gie\xdf" b"en \x80 \x81\r\nDateRemind=x\r\n"),
    },
    "dates": {},
    "command_line": {
        "plain": b"\x00notepad.exe C:\\backup\\list.txt",
        "quotes": b"\x01\"/usr/bin/my tool\" --name='a b' \"q\\\"uote\" '' \"\"",
        "escapes": b"\x02a\\ b c\\\\d \\\ne\t\"x\\$y\\`z\"\r\n",
        "open_single": b"\x00echo 'never closed",
        "open_double": b"\x01echo \"never \\\" closed",
        "trailing_backslash": b"\x05word\\",
    },
    "encoding": {
        "ascii": b"\x00\x10DateRemind=01/02/2026",
        "utf8": b"\x01\x05Gr\xc3\xbc\xc3\x9fe \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80",
        "utf8_broken": b"\x01\x03\xc3\xe6\x97\xed\xb2\x80\xf4\x90\x80\x80\xc0\xaf\x00\xff",
        "korean": b"\x02\x04\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4",
        "latin1": b"\x03\x02\xe4\xf6\xfc\xdf\x80\xff",
        "eucjp": b"\x04\x03\xc6\xfc\xcb\xdc\x8e\xb1\x8f\xb0\xa1\xa4",
        "eucjp_broken": b"\x04\x02\xc6\x41\x8e\x8f\xff\xa1",
    },
}

LOCALES = ["C", "C.UTF-8", "en_US", "de_DE", "en_GB", "ja_JP", "ko_KR", "hu_HU", "th_TH",
           "fa_IR", "ja_JP.EUC-JP"]
READ = {
    "C": b"05/13/2026 17:20", "C.UTF-8": b"02/29/2024", "en_US": b"12/31/9999 23:59:59",
    "de_DE": b"13.05.2026 17:20:05", "en_GB": b"31/01/0100", "ja_JP": "2026年05月13日".encode(),
    "ko_KR": "2026년 05월 13일 08:00".encode(), "hu_HU": b"2026-05-13T17:20",
    "th_TH": b"30/02/2026", "fa_IR": b"2026/13/05", "ja_JP.EUC-JP": "2026年05月13日".encode("euc_jp"),
}
for i, name in enumerate(LOCALES):
    SEEDS["dates"]["read_" + name] = bytes([i, 0]) + READ[name]
    # The moment's fields: year (two bytes from 100 on), month, day, hour, minute, second.
    SEEDS["dates"]["round_trip_" + name] = bytes([i, 1]) + struct.pack(
        ">H", (1900 + 97 * i) - 100) + bytes([(i * 5) % 12, i * 3, i * 2, i * 7, i * 11])
SEEDS["dates"]["read_garbage"] = b"\x01\x00\xff 12/12/2026 25:61"
SEEDS["dates"]["round_trip_first"] = b"\x03\x01\x00\x00\x00\x00\x00\x00\x00"
SEEDS["dates"]["round_trip_last"] = b"\x04\x01" + struct.pack(">H", 9899) + b"\x0b\x1e\x17\x3b\x3b"

for target, seeds in SEEDS.items():
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, "seed_" + name), "wb") as f:
            f.write(data)
