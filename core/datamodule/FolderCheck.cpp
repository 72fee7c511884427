#include "core/datamodule/FolderCheck.h"

#include <QFile>
#include <QThread>

namespace
{

// The engine's page kinds run from 1 (the header) to 10; 0 is a page never used.
constexpr int LastPageKind = 10;
constexpr int HeaderPageKind = 1;
constexpr int InventoryPageKind = 2;
// Offsets in a page: its kind (byte 0), its own number (12, 32 bits); in the header page the page
// size (16, 16 bits); in a page inventory the bits of its pages (28), a bit set for a free page.
constexpr qint64 PageNumberAt = 12;
constexpr qint64 PageSizeAt = 16;
constexpr qint64 InventoryBitsAt = 28;

quint32 word32(const QByteArray &B, qint64 At)
{
    return quint32(quint8(B[At])) | (quint32(quint8(B[At + 1])) << 8) | (quint32(quint8(B[At + 2])) << 16) |
           (quint32(quint8(B[At + 3])) << 24);
}

TFolderFileState lookAt(const QString &File)
{
    QFile f(File);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray header = f.read(20);
    if (header.size() < 20 || quint8(header[0]) != HeaderPageKind)
        return {};
    const qint64 pageSize =
        qint64(quint8(header[PageSizeAt])) | (qint64(quint8(header[PageSizeAt + 1])) << 8);
    // Not a page size of the engine: no file of the engine, or one the engine names itself.
    if (pageSize < 1024 || pageSize > 32768 || (pageSize & (pageSize - 1)) != 0)
        return {};
    const qint64 size = f.size();
    const qint64 pages = size / pageSize;
    const auto cut = [&](qint64 Expected) {
        return TFolderFileState{TFolderFileState::Truncated, pages, qMax(Expected, (pages + 1) * pageSize)};
    };
    if (size % pageSize != 0) {
        // How far the file should run: the last page its inventory holds in use.
        qint64 expected = 0;
        if (pages >= 2 && f.seek(pageSize)) {
            const QByteArray inv = f.read(pageSize);
            if (inv.size() == pageSize && quint8(inv[0]) == InventoryPageKind)
                for (qint64 p = (pageSize - InventoryBitsAt) * 8 - 1; p >= pages && expected == 0; --p)
                    if (((quint8(inv[InventoryBitsAt + p / 8]) >> (p % 8)) & 1) == 0)
                        expected = (p + 1) * pageSize;
        }
        return cut(expected);
    }
    // The first inventory follows the header: which of its pages are in use.
    if (pages < 2 || !f.seek(pageSize))
        return {};
    const QByteArray inventory = f.read(pageSize);
    if (inventory.size() != pageSize || quint8(inventory[0]) != InventoryPageKind)
        return {TFolderFileState::DamagedPages, 1};
    const qint64 covered = (pageSize - InventoryBitsAt) * 8;
    const auto inUse = [&](qint64 Page) {
        const quint8 bits = quint8(inventory[InventoryBitsAt + Page / 8]);
        return ((bits >> (Page % 8)) & 1) == 0;
    };
    // A page the inventory holds in use beyond the end of the file: the file was cut.
    for (qint64 p = covered - 1; p >= pages; --p)
        if (inUse(p))
            return cut((p + 1) * pageSize);
    for (qint64 p = 2; p < pages; ++p) {
        if (!f.seek(p * pageSize))
            return cut(0);
        const QByteArray head = f.read(16);
        if (head.size() < 16)
            return cut(0);
        const int kind = quint8(head[0]);
        const bool used = p >= covered || inUse(p);
        if (kind == 0) {
            if (used && p < covered)
                return {TFolderFileState::DamagedPages, p};
            continue;
        }
        if (kind > LastPageKind || word32(head, PageNumberAt) != quint32(p))
            return {TFolderFileState::DamagedPages, p};
    }
    return {};
}

} // namespace

TFolderFileState CheckFolderFile(const QString &File)
{
    const TFolderFileState first = lookAt(File);
    if (first.What == TFolderFileState::Sound)
        return first;
    // A workstation writing the folder through a server may have marked a page in use whose
    // contents are still on their way: only what a second look finds again is told.
    QThread::msleep(400);
    const TFolderFileState second = lookAt(File);
    if (second.What == first.What && second.FirstPage == first.FirstPage)
        return first;
    return {};
}

bool CompleteCutCopy(const QString &Copy, const TFolderFileState &State)
{
    if (State.What != TFolderFileState::Truncated || State.ExpectedSize <= 0)
        return true;
    QFile f(Copy);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    return f.size() >= State.ExpectedSize || f.resize(State.ExpectedSize);
}

QString FolderFileRefusal(const TFolderFileState &State)
{
    const QString repair = QStringLiteral(
        "\rLe dossier n'est pas ouvert. L'administrateur peut le réparer avec « Mettre à "
        "jour ... » sur l'écran d'accueil : le fichier endommagé est gardé à côté du dossier.");
    switch (State.What) {
    case TFolderFileState::Truncated:
        return QStringLiteral("Le fichier de ce dossier est incomplet : il s'arrête avant sa fin (page %1), "
                              "il a sans doute été mal copié ou le disque était plein.")
                   .arg(State.FirstPage) +
               repair;
    case TFolderFileState::DamagedPages:
        return QStringLiteral("Le fichier de ce dossier est endommagé : sa page %1 ne contient pas ce "
                              "qu'elle devrait.")
                   .arg(State.FirstPage) +
               repair;
    case TFolderFileState::Sound:
        break;
    }
    return QString();
}
