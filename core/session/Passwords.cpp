#include "core/session/Passwords.h"

#include "platform/Exceptions.h"
#include "platform/data/SqlDataSet.h"
#include "platform/data/Statements.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <openssl/evp.h>

namespace
{

const QString ExactScheme = QStringLiteral("pbkdf2-sha256");
const QString UpperScheme = QStringLiteral("pbkdf2-sha256u");
constexpr int SaltBytes = 16;
constexpr int HashBytes = 32;

// The same key as any PBKDF2 with HMAC-SHA256 gives, by the system's cryptographic library: the
// sign-in waits for all its iterations, which Qt's own derivation takes three times as long over.
QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray secret = password.toUtf8();
    QByteArray key(HashBytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
                          iterations, EVP_sha256(), HashBytes,
                          reinterpret_cast<unsigned char *>(key.data())) == 1)
        return key;
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, secret, salt, iterations,
                                              HashBytes);
}

QString makeHash(const QString &scheme, const QString &password)
{
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), SaltBytes / 4);
    const QByteArray hash = derive(password, salt, PasswordIterations);
    return scheme + u'$' + QString::number(PasswordIterations) + u'$' + QString::fromLatin1(salt.toBase64()) +
           u'$' + QString::fromLatin1(hash.toBase64());
}

struct Parsed {
    bool ok = false;
    bool upper = false;
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

Parsed parse(const QString &stored)
{
    Parsed p;
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 4)
        return p;
    if (parts[0] == ExactScheme)
        p.upper = false;
    else if (parts[0] == UpperScheme)
        p.upper = true;
    else
        return p;
    bool okIter = false;
    p.iterations = parts[1].toInt(&okIter);
    if (!okIter || p.iterations < 1 || p.iterations > 10000000)
        return p;
    p.salt = QByteArray::fromBase64(parts[2].toLatin1());
    p.hash = QByteArray::fromBase64(parts[3].toLatin1());
    p.ok = !p.salt.isEmpty() && p.hash.size() == HashBytes;
    return p;
}

// Compares without leaving the position of the first difference in the timing.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QSqlDatabase openConnection(const QString &name)
{
    QSqlDatabase db = QSqlDatabase::database(name, false);
    if (!db.isValid() || !db.isOpen())
        throw Exception(QStringLiteral("Aucun dossier n'est ouvert."));
    return db;
}

} // namespace

QString HashPassword(const QString &Password)
{
    return makeHash(ExactScheme, Password);
}

QString HashPasswordUpperCase(const QString &Password)
{
    return makeHash(UpperScheme, Password.toUpper());
}

bool IsHashed(const QString &Stored)
{
    return parse(Stored).ok;
}

bool VerifyPassword(const QString &Typed, const QString &Stored, bool *NeedsRehash)
{
    if (NeedsRehash)
        *NeedsRehash = false;
    const Parsed p = parse(Stored);
    if (p.ok) {
        const QString candidate = p.upper ? Typed.toUpper() : Typed;
        return sameBytes(derive(candidate, p.salt, p.iterations), p.hash);
    }
    // A clear text of an older folder: what the program always accepted (the typed text
    // in capitals), and the text exactly as stored.
    const bool match = (Typed.toUpper() == Stored) || (Typed == Stored);
    if (match && NeedsRehash && !Stored.isEmpty())
        *NeedsRehash = true;
    return match;
}

QString RehashLegacyPassword(const QString &Stored)
{
    // A stored text in capitals was typed through the capitals rule: keep that rule.
    if (Stored == Stored.toUpper())
        return HashPasswordUpperCase(Stored);
    return HashPassword(Stored);
}

bool CheckUserPassword(const QString &ConnectionName, int Code, const QString &Typed)
{
    QSqlDatabase db = openConnection(ConnectionName);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT MOTDEPASSE FROM COMMERCIAUX WHERE CODE=? AND NATURE=0")))
        throw Exception(QStringLiteral("La table des utilisateurs ne peut pas être lue :\r") +
                        q.lastError().databaseText().trimmed());
    q.addBindValue(Code);
    if (!q.exec())
        throw Exception(QStringLiteral("La table des utilisateurs ne peut pas être lue :\r") +
                        q.lastError().databaseText().trimmed());
    if (!q.next())
        return false;
    const QString stored = q.value(0).toString();
    q.finish();
    bool rehash = false;
    if (!VerifyPassword(Typed, stored, &rehash))
        return false;
    if (rehash) {
        // Only the row still holding that clear text is changed: a password changed in the
        // meantime from another workstation is left alone.
        // A refusal keeps the clear text; the sign-in itself succeeded.
        Statements::Run(db,
                        QStringLiteral("UPDATE COMMERCIAUX SET MOTDEPASSE=? WHERE CODE=? AND MOTDEPASSE=?"),
                        {RehashLegacyPassword(stored), Code, stored}, nullptr);
    }
    return true;
}

void SetUserPassword(const QString &ConnectionName, int Code, const QString &NewPassword)
{
    const QSqlDatabase db = openConnection(ConnectionName);
    ExecSql(db.connectionName(), QStringLiteral("UPDATE COMMERCIAUX SET MOTDEPASSE=? WHERE CODE=?"),
            {NewPassword.isEmpty() ? QStringLiteral("") : HashPassword(NewPassword), Code});
}
