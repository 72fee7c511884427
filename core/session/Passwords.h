#pragma once

#include <QString>

// The users' passwords (COMMERCIAUX.MOTDEPASSE of the password users). They are stored as
// a salted, slow hash written as a self-describing text:
//     "pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>"
// An older folder may still hold clear-text passwords: they are compared as the program
// always compared them (the typed text in capitals) and replaced by a hash at the user's
// first successful sign-in. Such a converted hash keeps the old rule (letters compared in
// capitals) and is written "pbkdf2-sha256u$..."; a password chosen anew is compared
// exactly. An empty stored password means "no password": the empty entry signs in.
//
// Every check of a password goes through VerifyPassword / CheckUserPassword, and every
// new password through HashPassword / SetUserPassword.

// A new hash of Password with a random salt.
QString HashPassword(const QString &Password);
// The same, for a password that is compared in capitals (conversion of a clear text).
QString HashPasswordUpperCase(const QString &Password);

// True when Stored is one of the hash forms above.
bool IsHashed(const QString &Stored);

// True when Typed matches Stored. A clear-text Stored (an older folder) matches the typed
// text as it is or in capitals; *NeedsRehash then tells the caller to store a hash.
bool VerifyPassword(const QString &Typed, const QString &Stored, bool *NeedsRehash = nullptr);

// The hash that replaces a clear-text password once it has been typed right.
QString RehashLegacyPassword(const QString &Stored);

// Checks the password of user Code against the database on the connection named
// ConnectionName, reading that user's row only; a clear-text password that matches is
// replaced by its hash. Raises `Exception` when the user table cannot be read.
bool CheckUserPassword(const QString &ConnectionName, int Code, const QString &Typed);

// Stores a new password for user Code (an empty one clears it). Raises on refusal.
void SetUserPassword(const QString &ConnectionName, int Code, const QString &NewPassword);

// Iterations written into new hashes (readers take the count from the stored text).
inline constexpr int PasswordIterations = 60000;
