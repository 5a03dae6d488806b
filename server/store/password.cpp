/*
 * Wraps libsodium for Argon2id password hashes and random hex tokens; each entry point calls ready
 * first, so libsodium is started before any use.
 */
#include "store/password.h"

#include <sodium.h>

#include <stdexcept>
#include <string>

namespace qvl::store {

namespace {
void ready()
{
    // A function-local static starts libsodium once across threads; a failed start stays failed
    // and throws on every later call.
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        throw std::runtime_error("libsodium cannot start");
}
} // namespace

PasswordCost PasswordCost::interactive()
{
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

PasswordCost PasswordCost::minimum() { return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN}; }

std::string hashPassword(std::string_view password, PasswordCost cost)
{
    ready();
    // STRBYTES holds the encoded hash together with its terminating zero.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), cost.ops, cost.memory,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("cannot hash a password (out of memory)");
    return std::string(out);
}

bool verifyPassword(std::string_view hash, std::string_view password)
{
    ready();
    // crypto_pwhash_str_verify reads a terminated string of at most STRBYTES.
    if (hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    // Zero-filled, so the copy leaves the string terminated.
    char text[crypto_pwhash_STRBYTES] = {};
    hash.copy(text, hash.size());
    return crypto_pwhash_str_verify(text, password.data(), password.size()) == 0;
}

} // namespace qvl::store

namespace qvl::store {
std::string randomHex(std::size_t bytes)
{
    ready();
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    // Room for two hex digits per byte plus the terminator that bin2hex writes; pop_back drops it,
    // so 16 bytes give 32 characters.
    std::string hex(bytes * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char *>(raw.data()), raw.size());
    hex.pop_back();
    return hex;
}
} // namespace qvl::store
