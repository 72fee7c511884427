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
    if (entries)
        for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i)
            *entries << QString::fromUtf8(zip_get_name(z, zip_uint64_t(i), 0));
    zip_stat_t st;
    QByteArray xml;
    if (zip_stat(z, "xl/worksheets/sheet1.xml", 0, &st) == 0) {
        xml.resize(qsizetype(st.size));
        if (zip_file_t *f = zip_fopen(z, "xl/worksheets/sheet1.xml", 0)) {
            if (zip_fread(f, xml.data(), st.size) != zip_int64_t(st.size))
                xml.clear();
            zip_fclose(f);
        }
    }
    zip_close(z);
    QXmlStreamReader r(xml);
    QString ref, type;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        if (r.name() == QLatin1String("c")) {
            ref = r.attributes().value(QStringLiteral("r")).toString();
            type = r.attributes().value(QStringLiteral("t")).toString();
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

// The references of a row's cells, column letters only ("A".."Z"), from a reference.
inline int rowOf(const QString &ref)
{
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
