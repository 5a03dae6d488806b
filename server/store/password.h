#pragma once
// Password hashes: Argon2id through libsodium's crypto_pwhash_str, which
// keeps the salt and the cost inside the hash text, so a hash made with
// other limits still verifies.

#include <string>
#include <string_view>

namespace qvl::store {

struct PasswordCost {
    unsigned long long ops;
    std::size_t memory;
    // libsodium's interactive limits: what the server uses.
    static PasswordCost interactive();
    // The least libsodium allows: for tests only, which hash many times.
    static PasswordCost minimum();
};

// Throws std::runtime_error when libsodium cannot start or hash (out of memory).
std::string hashPassword(std::string_view password, PasswordCost cost);
bool verifyPassword(std::string_view hash, std::string_view password);

} // namespace qvl::store

namespace qvl::store {
// bytes random bytes from the system's generator, as lower-case hex.
std::string randomHex(std::size_t bytes);
} // namespace qvl::store
