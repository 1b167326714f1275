/*
 * Wraps libsodium for passwords and login tokens. Passwords go through argon2id in libsodium's
 * string form; tokens are random bytes hashed with an unkeyed BLAKE2b digest. Every entry point
 * except the empty-password shortcuts calls ensureSodium first. Byte buffers holding a password
 * are wiped once hashing or verifying ends.
 */
#include "security/PasswordHash.h"

#include <QByteArray>
#include <sodium.h>
#include <stdexcept>

namespace qm {

namespace {

void ensureSodium()
{
    // sodium_init is safe to call again, but once is enough; it fails only
    // when the system cannot supply random numbers.
    static const int ready = sodium_init();
    // The static runs sodium_init only once, so after a failed init every later call throws again.
    if (ready < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

QString toHex(const unsigned char* bytes, size_t size)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size)).toHex());
}

} // namespace

QString PasswordHash::make(const QString& plain)
{
    // An empty password is stored as "", which matches() reads as no password at all.
    if (plain.isEmpty())
        return QString();
    ensureSodium();
    QByteArray bytes = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const int rc = crypto_pwhash_str(out, bytes.constData(), quint64(bytes.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                     crypto_pwhash_MEMLIMIT_INTERACTIVE);
    // The UTF-8 copy is wiped before the error check, so it is cleared even when hashing fails.
    sodium_memzero(bytes.data(), size_t(bytes.size()));
    if (rc != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool PasswordHash::matches(const QString& stored, const QString& plain)
{
    // An empty column accepts only an empty password, and a stored hash never accepts an empty
    // one.
    if (stored.isEmpty())
        return plain.isEmpty();
    if (plain.isEmpty())
        return false;
    ensureSodium();
    // libsodium's hash string is ASCII, so converting it to Latin-1 keeps it byte for byte.
    const QByteArray hash = stored.toLatin1();
    QByteArray bytes = plain.toUtf8();
    // The verify call returns 0 only on a match; text that is not a valid hash string fails here.
    const bool ok = crypto_pwhash_str_verify(hash.constData(), bytes.constData(), quint64(bytes.size())) == 0;
    sodium_memzero(bytes.data(), size_t(bytes.size()));
    return ok;
}

QString PasswordHash::newToken()
{
    ensureSodium();
    // 32 random bytes become 64 hex characters.
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    return toHex(bytes, sizeof bytes);
}

QString PasswordHash::tokenHash(const QString& token)
{
    ensureSodium();
    // Tokens are hex digits, so the Latin-1 bytes are the same as the text. The 32-byte default
    // digest comes out as 64 hex characters.
    const QByteArray bytes = token.toLatin1();
    unsigned char digest[crypto_generichash_BYTES];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(bytes.constData()),
                       quint64(bytes.size()), nullptr, 0);
    return toHex(digest, sizeof digest);
}

} // namespace qm
