/*
 * Turns exported spreadsheets into a hash from cell reference to value, so that a test can look
 * cells up directly. The zip-based reader streams through the sheet's XML, while the older format
 * is read by following sector chains to a record stream and walking its records. Both return an
 * empty hash when the file cannot be opened, so a caller should look for the cells it expects
 * rather than for an error. The last two helpers split a reference back into row and column.
 */
#pragma once

// A workbook the program exported, read back as a spreadsheet program reads it: the cells of
// its first sheet by reference ("B3"), numbers as doubles and texts as strings.

#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QXmlStreamReader>

#include <zip.h>

#include <cstring>

namespace WorkbookReader
{

// The cells of xl/worksheets/sheet1.xml; with styles, the style index of each cell; with
// entries, the names the archive holds.
inline QHash<QString, QVariant> cells(const QString &xlsx, QHash<QString, int> *styles = nullptr,
                                      QStringList *entries = nullptr)
{
    QHash<QString, QVariant> out;
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(xlsx).constData(), ZIP_RDONLY, &code);
    if (!z)
        return out;
    // The names are appended to what the caller's list already holds, and before the sheet is
    // looked for, so they arrive even when the archive has no such sheet.
    if (entries)
        for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i)
            *entries << QString::fromUtf8(zip_get_name(z, zip_uint64_t(i), 0));
    zip_stat_t st;
    QByteArray xml;
    if (zip_stat(z, "xl/worksheets/sheet1.xml", 0, &st) == 0) {
        xml.resize(qsizetype(st.size));
        if (zip_file_t *f = zip_fopen(z, "xl/worksheets/sheet1.xml", 0)) {
            // A short read drops the whole text: a sheet cut in the middle would otherwise pass
            // for one with fewer cells.
            if (zip_fread(f, xml.data(), st.size) != zip_int64_t(st.size))
                xml.clear();
            zip_fclose(f);
        }
    }
    zip_close(z);
    QXmlStreamReader r(xml);
    // The value elements carry no reference of their own, so these keep what the enclosing "c"
    // element said until its "v" or "t" comes by.
    QString ref, type;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        if (r.name() == QLatin1String("c")) {
            ref = r.attributes().value(QStringLiteral("r")).toString();
            type = r.attributes().value(QStringLiteral("t")).toString();
            // A cell without an "s" attribute gets style 0. An empty cell gets a style here but no
            // entry in the result.
            if (styles)
                styles->insert(ref, r.attributes().value(QStringLiteral("s")).toInt());
        } else if (r.name() == QLatin1String("v")) {
            out.insert(ref, r.readElementText().toDouble());
        } else if (r.name() == QLatin1String("t") && type == QLatin1String("inlineStr")) {
            out.insert(ref, r.readElementText());
        }
    }
    return out;
}

namespace Detail
{
// Little-endian read. Out of range it gives 0xFFFFFFFF, which chain() takes as an end mark, so a
// truncated table stops the walk.
inline quint32 u32(const QByteArray &b, qsizetype at)
{
    if (at < 0 || at + 4 > b.size())
        return 0xFFFFFFFF;
    return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8 | quint32(uchar(b[at + 2])) << 16 |
           quint32(uchar(b[at + 3])) << 24;
}
inline quint16 u16(const QByteArray &b, qsizetype at)
{
    return at >= 0 && at + 2 <= b.size() ? quint16(uchar(b[at]) | uchar(b[at + 1]) << 8) : 0;
}
// Row and column count from 0. Letters have no zero digit, hence the n - 1: column 27 starts with
// n = 28, gives "B", then n = 1 gives "A", so row 2 makes "AB3".
inline QString reference(int row, int col)
{
    QString name;
    for (int n = col + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(QLatin1Char('A').unicode() + (n - 1) % 26));
    return name + QString::number(row + 1);
}
} // namespace Detail

// The cells of the first sheet of an Excel 97-2003 workbook (a BIFF8 "Workbook" stream in a
// compound file), as cells() gives them; styles get each cell's format index. Empty when the
// file is not one.
inline QHash<QString, QVariant> legacyCells(const QString &xls, QHash<QString, int> *styles = nullptr)
{
    using namespace Detail;
    QHash<QString, QVariant> out;
    QFile f(xls);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QByteArray file = f.readAll();
    if (!file.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")) || file.size() < 1024)
        return out;
    // Sectors are 512 bytes and follow a 512-byte header: sector 0 starts at byte 512, sector 2 at
    // 1536.
    auto sector = [&file](quint32 s) { return file.mid(512 + qsizetype(s) * 512, 512); };
    QByteArray fat;
    // The header lists the sectors that hold the allocation table; joined in order they make one
    // array, indexed by sector number, that chain() relies on.
    for (int i = 0; i < 109; ++i) {
        const quint32 s = u32(file, 76 + 4 * i);
        if (s >= 0xFFFFFFFA)
            break;
        fat += sector(s);
    }
    auto chain = [&](quint32 start) {
        QByteArray data;
        // Each table entry names the sector that follows. The guard ends a chain that loops back
        // on itself.
        for (int guard = 0; start < 0xFFFFFFFA && guard < 100000; ++guard) {
            data += sector(start);
            start = u32(fat, qsizetype(start) * 4);
        }
        return data;
    };
    const QByteArray dir = chain(u32(file, 48));
    QByteArray stream;
    for (qsizetype at = 0; at + 128 <= dir.size(); at += 128) {
        // The name's length is stored in bytes with its terminator: "Workbook" has 18, and 18 / 2
        // - 1 = 8 characters. qMax turns an unused entry's -1 into 0, since fromUtf16 would take
        // -1 as "read up to a terminator".
        const QString name = QString::fromUtf16(reinterpret_cast<const char16_t *>(dir.constData() + at),
                                                qMax(0, u16(dir, at + 64) / 2 - 1));
        // The chain comes in whole sectors, so the stored size cuts off the padding of the last
        // one.
        if (name == QLatin1String("Workbook"))
            stream = chain(u32(dir, at + 116)).left(u32(dir, at + 120));
    }
    int sheets = 0;
    for (qsizetype at = 0; at + 4 <= stream.size();) {
        const quint16 type = u16(stream, at), size = u16(stream, at + 2);
        const QByteArray body = stream.mid(at + 4, size);
        // Moves on before any of the checks below, so that each continue goes to the next record.
        at += 4 + size;
        if (type == 0x0809 && u16(body, 2) == 0x0010)
            ++sheets;
        // Must come before the end-of-part check: a 0x000A record ahead of the first sheet is
        // passed over, and only the one inside that sheet ends the loop.
        if (sheets != 1)
            continue;
        if (type == 0x000A)
            break;
        if (type != 0x0203 && type != 0x0204)
            continue;
        const QString ref = reference(u16(body, 0), u16(body, 2));
        if (styles)
            styles->insert(ref, u16(body, 4));
        if (type == 0x0203) {
            double v = 0;
            const QByteArray bits = body.mid(6, 8);
            if (bits.size() == 8)
                std::memcpy(&v, bits.constData(), 8);
            out.insert(ref, v);
        } else {
            const int length = u16(body, 6);
            QString text;
            // The low bit of the flag byte tells two-byte characters from one-byte ones: the third
            // character is at offset 13 or at 11.
            const bool wide = body.size() > 8 && (uchar(body[8]) & 1);
            for (int i = 0; i < length; ++i)
                text += wide ? QChar(u16(body, 9 + 2 * i))
                             : QChar(uchar(body.at(qMin<qsizetype>(9 + i, body.size() - 1))));
            out.insert(ref, text);
        }
    }
    return out;
}

// The references of a row's cells, column letters only ("A".."Z"), from a reference.
inline int rowOf(const QString &ref)
{
    // "AB12" gives 12, counted from 1 as in the reference; a reference without digits gives 0.
    int i = 0;
    while (i < ref.size() && ref[i].isLetter())
        ++i;
    return ref.mid(i).toInt();
}

inline QString columnOf(const QString &ref)
{
    int i = 0;
    while (i < ref.size() && ref[i].isLetter())
        ++i;
    return ref.left(i);
}

} // namespace WorkbookReader
