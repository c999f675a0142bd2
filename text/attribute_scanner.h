#pragma once

#include "base/object_array.h"
#include "base/wstring.h"
#include "text/finder_records.h"

// Reads the name=value pairs of a tag text (leniently: any text is read as if
// it were a tag, its first word as the tag name). A name is the last
// blank-separated word before an "="; a value is quoted with a double quote
// or "'", or runs to the next blank, "<" or ">". `records` is cleared and
// receives the pairs met before the wanted one (all of them when wantedName is
// "" or absent), through AddAttributeRecords. When the wanted name (ASCII case
// ignored) is met, its value is returned untrimmed and `position` gets the
// index of the name's first character and of the value's last character (its
// closing quote when quoted); otherwise "" and `position` stays as it was.
CWString ScanTagAttributes(const CWString& text, CObjectArray<rg_CorvaneJianZhiLei>& records,
                           const CWString& wantedName, rg_CorvaneWeiZhiLei& position);

// Appends one record per lower-cased blank-separated word of the value, keyed
// by the lower-cased name; an empty value with a name gives one record with an
// empty value.
void AddAttributeRecords(const CWString& name, const CWString& value,
                         CObjectArray<rg_CorvaneJianZhiLei>& records);

// A record of the two texts trimmed of U+0000-U+0020.
rg_CorvaneJianZhiLei MakeKeyValue(const CWString& key, const CWString& value);
