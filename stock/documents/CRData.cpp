#include "stock/documents/CRData.h"

#include "components/qoDataSet.h"
#include "core/Globals.h"
#include "core/Rights.h"
#include "core/SimpleDataSet.h"
#include "core/TDM.h"
#include "core/TDM_Keys.h"
#include "core/UDataServices.h"
#include "platform/Exceptions.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/SqlDataSet.h"

#include <QDateTime>
#include <QHash>
#include <QSqlQuery>

namespace
{
const QString LockedText = QStringLiteral(
    "Enregistrement verrouillé.\rLa modification, l'ajout et la suppression ne sont pas autorisés.");

int codeOf(TDataSet *d)
{
    return d->State() == dsInsert || d->IsEmpty() ? 0 : d->FieldByName(QStringLiteral("CODE"))->AsInteger();
}
} // namespace

TCRData::TCRData(QObject *parent) : TDataFrame(parent)
{
    setObjectName(QStringLiteral("Data"));
    Triplet h = AddDataSet(QStringLiteral("CR"), QStringLiteral("SELECT * FROM CR WHERE EXERCICE=:EXERCICE"),
                           TDM::ppRandomKeys, false);
    QCR = h.Query;
    CR = h.Data;
    dsCR = h.Source;
    CR->setTag(-1);
    CR->BeforePost = [](TDataSet *D) {
        TField *dt = D->FieldByName(QStringLiteral("DT"));
        if (dt->IsNull())
            dt->setAsDateTime(QDateTime::currentDateTime());
    };
    Triplet l = AddDataSet(QStringLiteral("DetailsBE"),
                           QStringLiteral("SELECT * FROM DETAILSCR WHERE (BE=:BE)OR(PRODUIT=2147483647)"),
                           TDM::ppIncrementedKeys, false);
    QDetailsBE = l.Query;
    DetailsBE = l.Data;
    dsDetailsBE = l.Source;
    DetailsBE->setTag(-1);
    DetailsBE->AddIndex(QStringLiteral("NL"), QStringLiteral("ITEM;NL"));
    DetailsBE->setIndexName(QStringLiteral("NL"));
    DetailsBE->BeforePost = [this](TDataSet *D) {
        if (D->FieldByName(QStringLiteral("BE"))->IsNull() ||
            D->FieldByName(QStringLiteral("BE"))->AsInteger() == 0) {
            D->FieldByName(QStringLiteral("BE"))->setAsInteger(codeOf(CR));
            D->FieldByName(QStringLiteral("NL"))->setAsInteger(NextLine());
        }
    };
}

void TCRData::OpenList()
{
    WirePostingHandlers();
    CR->Close();
    QCR->ParamByName(QStringLiteral("EXERCICE"))->setAsInteger(CurrentYear);
    CR->Open();
    CR->FieldByName(QStringLiteral("COMMERCIAL"))->setDefaultExpression(QString::number(UserCode));
    CR->Last();
    OpenDetailsBE();
}

void TCRData::OpenDetailsBE()
{
    DetailsBE->Close();
    QDetailsBE->ParamByName(QStringLiteral("BE"))->setAsInteger(codeOf(CR));
    DetailsBE->Open();
    WirePostingHandlers();
}

int TCRData::MaxCR() const
{
    return NextNumber(QStringLiteral("CR"), QStringLiteral("EXERCICE=?"), {CurrentYear});
}

int TCRData::NextLine() const
{
    QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
    q.prepare(QStringLiteral("SELECT MAX(NL) FROM DETAILSCR WHERE BE=?"));
    q.addBindValue(codeOf(CR));
    return q.exec() && q.next() ? q.value(0).toInt() + 1 : 1;
}

void TCRData::CanBE() const
{
    EditLock l;
    l.Unlocked = IsAdmin();
    l.Inserting = CR->State() == dsInsert;
    if (!CR->IsEmpty() || l.Inserting) {
        l.OthersDocument = IsOthersDocument(CR->FieldByName(QStringLiteral("COMMERCIAL"))->AsInteger());
        TField *d = CR->FieldByName(QStringLiteral("OPDATE"));
        l.StoredDate = d->OldValue().toDateTime().date();
        l.EnteredDate = d->AsDateTime().date();
    }
    if (DM && DM->Agents && DM->Agents->Active())
        if (TField *f = DM->Agents->FindField(QStringLiteral("BLOCAGE")))
            l.Delay = f->IsNull() ? QVariant() : f->Value();
    l.LockDate = LockDate();
    if (EditLockReason(l) != LockNone)
        throw Exception(LockedText);
}

void TCRData::NewNote()
{
    if (!CR->Active())
        OpenList();
    CR->Append();
    const QDateTime day(WorkingDate(), QTime(0, 0));
    CR->FieldByName(QStringLiteral("OPDATE"))->setAsDateTime(day);
    CR->FieldByName(QStringLiteral("DATER"))->setAsDateTime(day);
    CR->FieldByName(QStringLiteral("CODE"))->setAsInteger(RandomKey());
    OpenDetailsBE();
}

void TCRData::PostCR(int Number)
{
    if (CR->State() == dsInsert)
        CR->FieldByName(QStringLiteral("NUMERO"))->setAsInteger(Number > 0 ? Number : MaxCR());
    if (CR->State() == dsInsert || CR->State() == dsEdit) {
        CR->Post();
        OpenDetailsBE();
    }
}

TCRData::ImportResult TCRData::ImportFile(const QString &FileName)
{
    TClientDataSet exp;
    try {
        exp.LoadFromFile(FileName);
    } catch (const std::exception &) {
        throw Exception(
            QStringLiteral("Ce fichier n'est pas un fichier de cession valide :\n%1").arg(FileName));
    }
    // The four fields of a transfer file, in their order, and nothing else.
    const QList<TField *> &f = exp.Fields();
    const bool layout = f.size() == 4 &&
                        f[0]->FieldName().compare(QLatin1String("REF"), Qt::CaseInsensitive) == 0 &&
                        f[0]->DataType() == ftString;
    bool numbers = layout;
    for (int i = 1; numbers && i < 4; ++i)
        numbers = f[i]->FieldName().compare(QLatin1String(i == 1   ? "QTE"
                                                          : i == 2 ? "MQX"
                                                                   : "PUHT"),
                                            Qt::CaseInsensitive) == 0 &&
                  (f[i]->DataType() == ftFloat || f[i]->DataType() == ftInteger);
    if (!numbers)
        throw Exception(
            QStringLiteral("Ce fichier n'est pas un fichier de cession valide :\n%1").arg(FileName));

    CanBE();
    // The note is stored first, so that its lines have a header to belong to.
    PostCR();
    if (CR->IsEmpty())
        return {};
    CanBE();

    // References of this folder (the whole reference, exactly).
    QHash<QString, int> products;
    {
        QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
        q.setForwardOnly(true);
        if (q.exec(QStringLiteral("SELECT REF, CODE FROM PRODUITS WHERE REF IS NOT NULL")))
            while (q.next())
                products.insert(q.value(0).toString(), q.value(1).toInt());
    }
    ImportResult r;
    for (exp.First(); !exp.Eof(); exp.Next()) {
        const QString ref = exp.FieldByName(QStringLiteral("REF"))->AsString();
        const auto it = products.constFind(ref);
        if (ref.isEmpty() || it == products.constEnd()) {
            if (!ref.isEmpty() && !r.Unmatched.contains(ref))
                r.Unmatched << ref;
            continue;
        }
        DetailsBE->Append();
        DetailsBE->FieldByName(QStringLiteral("PRODUIT"))->setAsInteger(it.value());
        DetailsBE->FieldByName(QStringLiteral("MQX"))
            ->setAsFloat(exp.FieldByName(QStringLiteral("MQX"))->AsFloat());
        DetailsBE->FieldByName(QStringLiteral("PUHT"))
            ->setAsFloat(exp.FieldByName(QStringLiteral("PUHT"))->AsFloat());
        DetailsBE->FieldByName(QStringLiteral("QTE"))
            ->setAsFloat(exp.FieldByName(QStringLiteral("QTE"))->AsFloat());
        try {
            DetailsBE->Post();
        } catch (...) {
            if (DetailsBE->State() != dsBrowse)
                DetailsBE->Cancel();
            throw;
        }
        ++r.Written;
    }
    try {
        CR->RefreshRecord();
    } catch (...) {
    }
    return r;
}

QString TCRData::ImportMessage(const ImportResult &R)
{
    QString m = QStringLiteral("Procédure d'importation réussie.");
    if (!R.Unmatched.isEmpty())
        m += QStringLiteral("\nRéférences introuvables dans ce dossier, non importées :\n") +
             R.Unmatched.join(QStringLiteral(", "));
    return m;
}
