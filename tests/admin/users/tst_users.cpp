/*
 * Checks user administration against a real company folder, in its data layer, in its window and
 * in the rights catalogue. Most data tests build a UsersFolder, place a TUsersData on user 2 with
 * openedOn, change something through it, then read the table back with separate SQL, so what is
 * compared is what reached the database and not what the dataset holds in memory. Field edits need
 * a Post before that read, while restrictions and soft deletion are expected in the tables as soon
 * as the call returns. The catalogue tests need no folder: they load text lines into a QTreeWidget
 * and inspect the items.
 */
#include "admin/TChangePassWordF.h"
#include "admin/users/TUsersF.h"
#include "admin/users/UsersData.h"
#include "components/qoDataSet.h"
#include "core/session/Rights.h"
#include "platform/Exceptions.h"
#include "tests/admin/tst_folders_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

namespace
{

// A signed-in folder with a second user "BRUNO" (code 2) and a region and a cash desk to
// restrict to.
struct UsersFolder {
    // Declared before the workstation, so it is destroyed after it: the folder outlives the
    // session opened on it.
    TestFolder f;
    FolderWorkstation ws;
    explicit UsersFolder(int signedIn = 1)
    {
        // The password column starts non-empty so that a copied, kept or overwritten hash can be
        // told apart later.
        f.exec(QStringLiteral("INSERT INTO COMMERCIAUX (CODE, COMMERCIAL, NATURE, CAISSE, MP, MOTDEPASSE) "
                              "VALUES (2, 'BRUNO', 0, 1, 1, 'OLDHASH')"));
        f.exec(QStringLiteral("INSERT INTO REGIONS (CODE, REGION) VALUES (5, 'Nord')"));
        f.exec(
            QStringLiteral("INSERT INTO CAISSES (CODE, LIBELLE, REPORT, NATURE) VALUES (7, 'Banque', 0, 1)"));
        // Sign-in comes after the inserts because signedIn may be 2, the user created just above.
        // The default, 1, is the administrator.
        ws.openCompany(f, signedIn);
    }
};

// Returns a data object whose current row is the given user. Rights, locks, deletion and
// duplication take no user code and act on that row, so Open and Locate must come first. The tests
// delete the object themselves at their end, while the folder still exists.
TUsersData *openedOn(UsersFolder &u, int code, QObject *owner)
{
    auto *d = new TUsersData(owner);
    d->Open();
    d->Users->Locate(QStringLiteral("CODE"), code);
    return d;
}

} // namespace

class TestUsers : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs a slot ending in _data first, then calls the slot of the same name once for
    // each row it added.
    void rightBits_data();
    void rightBits();
    void reportRights_data();
    void reportRights();
    void restrictionsWrittenAtEachTick();
    void lockPickersRoundTrip_data();
    void lockPickersRoundTrip();
    void softDelete();
    void duplicateHasOwnNameAndNoPassword();
    void passwordSurvivesRowPost();
    void nonAdministratorRefused();
    void windowTicksRightsAndOpensPasswordDialog();
    void catalogueTree();
    void shippedCatalogueSaysWhatATickDoes_data();
    void shippedCatalogueSaysWhatATickDoes();
};

// The hundreds digit picks the word and the last two digits, less one, pick the bit: 114 gives V1
// and 14 - 1 = 13. Bits run from 0 to 30, so 731 is the last right of V7, while 732 and 100 fall
// just outside the range. A bit of -1 marks a number that must have no effect.
void TestUsers::rightBits_data()
{
    QTest::addColumn<int>("right");
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("bit");
    QTest::newRow("114: V1 bit 13") << 114 << "V1" << 13;
    QTest::newRow("731: V7 bit 30") << 731 << "V7" << 30;
    QTest::newRow("201: V2 bit 0") << 201 << "V2" << 0;
    QTest::newRow("732: no right") << 732 << "V7" << -1;
    QTest::newRow("100: no right") << 100 << "V1" << -1;
}

void TestUsers::rightBits()
{
    QFETCH(int, right);
    QFETCH(QString, word);
    QFETCH(int, bit);
    UsersFolder u;
    TUsersData *d = openedOn(u, 2, this);
    d->SetRight(right, true);
    // A number that is no right may leave the dataset unedited, so Post is called only when a
    // change is pending.
    if (d->Users->State() != dsBrowse)
        d->Users->Post();
    const int stored = u.f.value(QStringLiteral("SELECT %1 FROM COMMERCIAUX WHERE CODE=2").arg(word)).toInt();
    // The word starts empty, so a valid right leaves exactly one bit set, for example 8192 for bit
    // 13. An invalid number must leave 0 and must also read back as not granted.
    QCOMPARE(stored, bit < 0 ? 0 : int(1u << bit));
    QCOMPARE(d->Right(right), bit >= 0);
    d->SetRight(right, false);
    if (d->Users->State() != dsBrowse)
        d->Users->Post();
    QCOMPARE(u.f.value(QStringLiteral("SELECT %1 FROM COMMERCIAUX WHERE CODE=2").arg(word)).toInt(), 0);
    delete d;
}

// An entry is a path, a semicolon and four digits, with flag as the index of the digit to raise:
// flag 0 turns 0100 into 1100. The path must match a whole entry, since "12-05" also occurs inside
// "3-12-05".
void TestUsers::reportRights_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("flag");
    QTest::addColumn<QString>("expected");
    QTest::newRow("export added to print") << "12-05;0100"
                                           << "12-05" << 0 << "12-05;1100";
    QTest::newRow("key inside another entry untouched") << "3-12-05;0001\r\n12-05;0100"
                                                        << "12-05" << 3 << "3-12-05;0001\r\n12-05;0101";
    QTest::newRow("only the longer entry: appended") << "3-12-05;1111"
                                                     << "12-05" << 1 << "3-12-05;1111\r\n12-05;0100";
    QTest::newRow("missing entry appended") << ""
                                            << "-07" << 2 << "-07;0010";
    // Entries may follow each other with no line break. The fixed width of four digits is what
    // separates them: "12-05;0100" ends where "12-07;0001" begins, and the text must keep that
    // layout after the change.
    QTest::newRow("entries on one line") << "12-05;010012-07;0001"
                                         << "12-07" << 0 << "12-05;010012-07;1001";
}

void TestUsers::reportRights()
{
    QFETCH(QString, stored);
    QFETCH(QString, path);
    QFETCH(int, flag);
    QFETCH(QString, expected);
    UsersFolder u;
    QSqlDatabase db = u.f.open();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE COMMERCIAUX SET IMPRESSIONS=? WHERE CODE=2"));
    q.addBindValue(stored);
    QVERIFY(q.exec());
    TUsersData *d = openedOn(u, 2, this);
    // Each row starts with the flag off, so the later positive check can only come from
    // SetReportRight.
    QVERIFY(!d->ReportRight(path, flag));
    d->SetReportRight(path, flag, true);
    d->Users->Post();
    QCOMPARE(u.f.value(QStringLiteral("SELECT IMPRESSIONS FROM COMMERCIAUX WHERE CODE=2")).toString(),
             expected);
    QVERIFY(d->ReportRight(path, flag));
    // The menu reads the same entry.
    QCOMPARE(TReportRights(expected).Digits(path + QLatin1Char(';')).mid(flag, 1), QStringLiteral("1"));
    delete d;
}

// No Post appears here: SetAllowed writes its row at once. Its arguments are the kind of
// restriction, a document nature, the restricted code and the tick. The nature goes to NATURE for
// regions and to DOCUMENT for prefixes; the cash desk rows are checked without one.
void TestUsers::restrictionsWrittenAtEachTick()
{
    UsersFolder u;
    TUsersData *d = openedOn(u, 2, this);
    d->SetAllowed(TUsersData::rRegions, 2, 5, true);
    d->SetAllowed(TUsersData::rCaisses, 0, 7, true);
    d->SetAllowed(TUsersData::rPrefixes, 3, 4, true);
    QCOMPARE(
        u.f.value(QStringLiteral("SELECT COUNT(*) FROM RX WHERE UID=2 AND REGION=5 AND NATURE=2")).toInt(),
        1);
    QCOMPARE(u.f.value(QStringLiteral("SELECT COUNT(*) FROM CC WHERE UID=2 AND CAISSE=7")).toInt(), 1);
    // The restriction belongs to one nature only: region 5 is listed under nature 2 and nature 1
    // stays empty.
    QCOMPARE(d->Allowed(TUsersData::rRegions, 2), QSet<int>{5});
    QVERIFY(d->Allowed(TUsersData::rRegions, 1).isEmpty());
    // A second tick changes nothing; an untick removes the row.
    d->SetAllowed(TUsersData::rRegions, 2, 5, true);
    d->SetAllowed(TUsersData::rCaisses, 0, 7, false);
    QCOMPARE(u.f.value(QStringLiteral("SELECT COUNT(*) FROM RX WHERE UID=2")).toInt(), 1);
    QCOMPARE(u.f.value(QStringLiteral("SELECT COUNT(*) FROM CC WHERE UID=2")).toInt(), 0);
    QCOMPARE(u.f.value(QStringLiteral("SELECT COUNT(*) FROM PREFIXES WHERE UID=2 AND DOCUMENT=3 AND PFX=4"))
                 .toInt(),
             1);
    delete d;
}

// The stored column holds the whole choice: NULL for no lock, 0 for immediate, -1 for after
// printing and a positive number for that many days.
void TestUsers::lockPickersRoundTrip_data()
{
    QTest::addColumn<bool>("forBL");
    QTest::addColumn<int>("choice");
    QTest::addColumn<int>("days");
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("none") << false << int(TUsersData::NoLock) << 0 << QVariant();
    QTest::newRow("immediate") << false << int(TUsersData::Immediate) << 0 << QVariant(0);
    QTest::newRow("after 5 days") << false << int(TUsersData::After) << 5 << QVariant(5);
    QTest::newRow("BL after print") << true << int(TUsersData::AfterPrint) << 0 << QVariant(-1);
    QTest::newRow("BL after 3 days") << true << int(TUsersData::After) << 3 << QVariant(3);
}

void TestUsers::lockPickersRoundTrip()
{
    QFETCH(bool, forBL);
    QFETCH(int, choice);
    QFETCH(int, days);
    QFETCH(QVariant, stored);
    UsersFolder u;
    // Both columns start at 9, a value no row expects, so that even "none" has to write something:
    // it must turn 9 into NULL.
    u.f.exec(QStringLiteral("UPDATE COMMERCIAUX SET BLOCAGE=9, BLOCAGE_BL=9 WHERE CODE=2"));
    TUsersData *d = openedOn(u, 2, this);
    // "After" without days writes nothing.
    d->SetLock(forBL, TUsersData::After, 0);
    // Still browsing means the incomplete choice did not even open an edit, so there is nothing to
    // post or cancel.
    QCOMPARE(d->Users->State(), dsBrowse);
    d->SetLock(forBL, TUsersData::LockChoice(choice), days);
    d->Users->Post();
    const QString field = forBL ? QStringLiteral("BLOCAGE_BL") : QStringLiteral("BLOCAGE");
    const QVariant back = u.f.value(QStringLiteral("SELECT %1 FROM COMMERCIAUX WHERE CODE=2").arg(field));
    // Nullness is compared first because toInt gives 0 for NULL, which would make "none" look the
    // same as "immediate".
    QCOMPARE(back.isNull(), stored.isNull());
    if (!stored.isNull())
        QCOMPARE(back.toInt(), stored.toInt());
    QCOMPARE(int(TUsersData::LockChoiceOf(back)), choice);
    delete d;
}

// Deleting sets NATURE to 2 and keeps the row in the table, while the open dataset stops listing
// it. The administrator, code 1, is refused with an exception.
void TestUsers::softDelete()
{
    UsersFolder u;
    TUsersData *d = openedOn(u, 2, this);
    const int before = d->Users->RecordCount();
    d->SoftDelete();
    QCOMPARE(u.f.value(QStringLiteral("SELECT NATURE FROM COMMERCIAUX WHERE CODE=2")).toInt(), 2);
    QCOMPARE(d->Users->RecordCount(), before - 1);
    d->Users->Locate(QStringLiteral("CODE"), 1);
    try {
        d->SoftDelete();
        QFAIL("the administrator was deleted");
    } catch (const Exception &e) {
        QCOMPARE(e.Message, QStringLiteral("Impossible de supprimer l'administrateur."));
    }
    // No row is ever removed, whatever the road.
    QVERIFY_THROWS_EXCEPTION(Exception, d->Users->Delete());
    QCOMPARE(u.f.value(QStringLiteral("SELECT COUNT(*) FROM COMMERCIAUX WHERE CODE IN (1, 2)")).toInt(), 2);
    delete d;
}

// A copy takes over the rights, the options and the restriction rows of the current user, but
// starts without a password. A blank name is refused with false, and surrounding spaces are
// trimmed from an accepted one.
void TestUsers::duplicateHasOwnNameAndNoPassword()
{
    UsersFolder u;
    u.f.exec(QStringLiteral("UPDATE COMMERCIAUX SET V3=5, TLIVRAISONS=1, CB=0 WHERE CODE=2"));
    u.f.exec(QStringLiteral("INSERT INTO CC (UID, CAISSE) VALUES (2, 7)"));
    TUsersData *d = openedOn(u, 2, this);
    QVERIFY(!d->Duplicate(QStringLiteral("   ")));
    QVERIFY(d->Duplicate(QStringLiteral("  CLAIRE ")));
    // Duplicate leaves the dataset on the new row, so the current code is the copy's and the field
    // checks below read the copy.
    const int code = d->CurrentCode();
    QVERIFY(code != 2 && code != 1);
    QCOMPARE(d->Users->FieldByName(QStringLiteral("COMMERCIAL"))->AsString(), QStringLiteral("CLAIRE"));
    QCOMPARE(d->Users->FieldByName(QStringLiteral("V3"))->AsInteger(), 5);
    const QString where = QStringLiteral(" FROM COMMERCIAUX WHERE CODE=%1").arg(code);
    QCOMPARE(u.f.value(QStringLiteral("SELECT TLIVRAISONS") + where).toInt(), 1);
    QVERIFY(u.f.value(QStringLiteral("SELECT MOTDEPASSE") + where).toString().isEmpty());
    QCOMPARE(u.f.value(QStringLiteral("SELECT COUNT(*) FROM CC WHERE UID=%1").arg(code)).toInt(), 1);
    delete d;
}

// The edit starts before the hash changes and is posted after it. The new hash survives because
// the dataset does not carry the password fields at all, so Post has no old value to write back.
void TestUsers::passwordSurvivesRowPost()
{
    UsersFolder u;
    TUsersData *d = openedOn(u, 2, this);
    d->Users->Edit();
    d->Users->FieldByName(QStringLiteral("TEL"))->setAsString(QStringLiteral("0550"));
    // Meanwhile the password dialog writes a new hash.
    u.f.exec(QStringLiteral("UPDATE COMMERCIAUX SET MOTDEPASSE='NEWHASH' WHERE CODE=2"));
    d->Users->Post();
    QCOMPARE(u.f.value(QStringLiteral("SELECT MOTDEPASSE FROM COMMERCIAUX WHERE CODE=2")).toString(),
             QStringLiteral("NEWHASH"));
    QCOMPARE(u.f.value(QStringLiteral("SELECT TEL FROM COMMERCIAUX WHERE CODE=2")).toString(),
             QStringLiteral("0550"));
    QVERIFY(!d->Users->FindField(QStringLiteral("MOTDEPASSE")));
    QVERIFY(!d->Users->FindField(QStringLiteral("P2")));
    delete d;
}

void TestUsers::nonAdministratorRefused()
{
    UsersFolder u(2);
    try {
        // The refusal comes from the constructor, so no window exists afterwards. The exception
        // must leave it before QFAIL is reached.
        TUsersF w;
        QFAIL("a non-administrator opened the users window");
    } catch (const Exception &e) {
        QCOMPARE(e.Message, QStringLiteral("Vous n'êtes pas autorisé(e) à accéder à cette fonctionalité."));
    }
}

void TestUsers::windowTicksRightsAndOpensPasswordDialog()
{
    UsersFolder u;
    TUsersF w;
    w.resize(900, 600);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The selected user changes before the tree is searched, so the item found below shows the
    // rights of user 2.
    QVERIFY(w.Data->Users->Locate(QStringLiteral("CODE"), 2));
    QTreeWidgetItem *right114 = nullptr;
    QTreeWidgetItemIterator it(w.Privileges);
    for (; *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == 114)
            right114 = *it;
    QVERIFY(right114);
    QCOMPARE(right114->checkState(0), Qt::Unchecked);
    // Changing the check state in code stands for the user's click: the window has to carry it
    // into the dataset, and the Post then stores it.
    right114->setCheckState(0, Qt::Checked);
    w.Data->Users->Post();
    QCOMPARE(u.f.value(QStringLiteral("SELECT V1 FROM COMMERCIAUX WHERE CODE=2")).toInt(), 1 << 13);

    // The password tab opens the password dialog for the selected user and never shows itself.
    int asked = 0;
    // Queued before the tab change because setCurrentIndex does not return while the modal dialog
    // is open. The dialog's own event loop runs this function, which notes the user and closes it.
    // If no such dialog is active, asked stays 0 and the comparison fails.
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<TChangePassWordF *>(QApplication::activeModalWidget());
        if (dlg) {
            asked = dlg->Agent;
            dlg->reject();
        }
    });
    w.Pages->setCurrentIndex(0);
    QCOMPARE(asked, 2);
    QVERIFY(w.Pages->currentIndex() != 0);
}

// Leading tabs or spaces give the depth, one level per character; the number before the dash is
// kept as item data and the rest becomes the text. After 102 at depth two, 103 at depth one
// returns to the first branch as its second child. A line without a leading number throws.
void TestUsers::catalogueTree()
{
    QTreeWidget t;
    LoadCatalogueTree(&t, {QStringLiteral("1000-Général"), QStringLiteral("\t101-Un"),
                           QStringLiteral("\t\t102-Deux"), QStringLiteral("\t103-Trois"),
                           QStringLiteral("2000-Autre"), QStringLiteral(" 201-Quatre")});
    QCOMPARE(t.topLevelItemCount(), 2);
    QCOMPARE(t.topLevelItem(0)->childCount(), 2);
    QCOMPARE(t.topLevelItem(0)->child(0)->child(0)->data(0, Qt::UserRole).toInt(), 102);
    QCOMPARE(t.topLevelItem(0)->child(1)->text(0), QStringLiteral("Trois"));
    QCOMPARE(t.topLevelItem(1)->child(0)->data(0, Qt::UserRole).toInt(), 201);
    QVERIFY_THROWS_EXCEPTION(Exception, LoadCatalogueTree(&t, {QStringLiteral("x1-Bad")}));
}

// The expected direction of each right is listed here by hand, so a catalogue entry worded the
// other way makes its row fail.
void TestUsers::shippedCatalogueSaysWhatATickDoes_data()
{
    QTest::addColumn<int>("right");
    QTest::addColumn<bool>("restricts"); // a tick takes something away from the user
    // Rights the program reads as refusals when set.
    for (int r : {101, 109, 115, 128, 130, 131, 204, 205, 703, 704, 705, 706})
        QTest::addRow("%d takes away", r) << r << true;
    // Rights the program reads as permissions.
    for (int r : {103, 104, 107, 114, 202, 301, 309, 322, 403, 523})
        QTest::addRow("%d allows", r) << r << false;
}

// The shipped rights catalogue says, for each right, whether its tick allows or takes away;
// the tree shows it on the entry.
void TestUsers::shippedCatalogueSaysWhatATickDoes()
{
    QFETCH(int, right);
    QFETCH(bool, restricts);
    QFile f(TestFolder::binDir() + QStringLiteral("Users.fr"));
    // Text mode turns line ends into a single newline, so splitting on it leaves no carriage
    // return in the labels.
    QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
    QTreeWidget t;
    LoadCatalogueTree(&t, QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')));
    // Marking works on items already in the tree, so it follows the loading.
    MarkRightsTree(&t);
    QTreeWidgetItem *node = nullptr;
    for (QTreeWidgetItemIterator it(&t); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == right)
            node = *it;
    QVERIFY(node);
    // The direction is worked out from the entry's text alone, and the tooltip must agree with it.
    QCOMPARE(IsRestrictingRight(node->text(0)), restricts);
    QCOMPARE(node->toolTip(0), restricts ? QStringLiteral("Coché : retiré à cet utilisateur")
                                         : QStringLiteral("Coché : autorisé pour cet utilisateur"));
    QVERIFY(!t.isHeaderHidden());
}

// Supplies main with the application object that the window and tree tests need.
QTEST_MAIN(TestUsers)
#include "tst_users.moc"
