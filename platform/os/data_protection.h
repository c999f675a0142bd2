#pragma once

#include "base/wstring.h"

// Protection of small secrets for the current user, in place of the Windows
// data-protection calls: AES-256-GCM under a random 32-byte key kept in the
// data folder (mode 0600), created on first use. The protected form is Base64
// text of a fixed marker, a random nonce, the cipher text of the UTF-16LE
// bytes and the authentication tag; a fresh protection of the same text gives
// a different form.

// The name of the key file in the data folder.
inline constexpr const char16_t* kDataProtectionKeyFile = u"data-protection.key";

// The protected form of `text` ("" for an empty text). False, with `out`
// emptied, when the key cannot be read or created.
bool ProtectText(const CWString& text, CWString& out);

// Whether `stored` has the protected form (whatever its key).
bool IsProtectedText(const CWString& stored);

// The text behind a stored value: the unprotected text of a protected value,
// "" for a protected value that does not authenticate under this user's key
// (never the stored form itself), and any other value, such as a plain one of
// an older file, as it stands. `wasProtected` tells the protected form apart.
CWString UnprotectText(const CWString& stored, bool* wasProtected = nullptr);
