#pragma once

#include <cstdint>

#include "base/byte_buffer.h"
#include "base/wstring.h"

// Digests of the request signatures of the keyed translation services. Each
// call hashes all bytes of the buffer (callers pass the UTF-8 bytes of their
// sign text) and keeps no state, so any thread may call them at once.

// Algorithm ids and provider types, with the values the Windows CryptoAPI
// gives them, so that callers of CryptoHashHex name algorithms as before.
inline constexpr uint32_t kHashAlgorithmMd5 = 0x8003;     // CALG_MD5
inline constexpr uint32_t kHashAlgorithmSha256 = 0x800C;  // CALG_SHA_256
inline constexpr uint32_t kHashProviderRsaFull = 1;       // PROV_RSA_FULL
inline constexpr uint32_t kHashProviderRsaAes = 24;       // PROV_RSA_AES

// The digest of the bytes by the algorithm id, as digestLength bytes in
// upper-case hex (two digits per byte, no separator). A digestLength below
// the algorithm's own size, an unknown algorithm or any failure gives "";
// bytes beyond the algorithm's size are written as "00". The provider type
// only names where the Windows build found the algorithm and is not used.
CWString CryptoHashHex(const CByteBuffer& bytes, uint32_t algorithmId, int32_t digestLength,
                       uint32_t providerType = kHashProviderRsaFull);

// MD5 (RFC 1321) in lower-case hex: 32 characters, or "" on failure.
CWString Md5Hex(const CByteBuffer& bytes);

// SHA-256 (FIPS 180-4) in lower-case hex: 64 characters, or "" on failure.
CWString Sha256Hex(const CByteBuffer& bytes);
