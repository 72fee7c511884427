// The dataset engine without a database: memory tables of TClientDataSet.
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSetModel.h"
#include "platform/data/DataSource.h"

#include <QAbstractItemModelTester>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// Builds the five-row table that most tests start from, with CODE running from 1 to 5 and DT from
// 1 to 5 January 2024. The names mix capitals, small letters and accents, and the price 1.2 occurs
// twice, so case rules and ties in an index show up in the results. Changing a row here shifts
// expected values throughout the tests.
std::unique_ptr<TClientDataSet> makeTable()
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->setName(QStringLiteral("T"));
    ds->FieldDefs() << TFieldDef{QStringLiteral("CODE"), ftInteger, 0, true}
                    << TFieldDef{QStringLiteral("NOM"), ftString, 30}
                    << TFieldDef{QStringLiteral("PRIX"), ftFloat} << TFieldDef{QStringLiteral("DT"), ftDate};
    ds->CreateDataSet();
    // Makes CODE the unique key: from here on a Post that repeats an existing CODE is refused with
    // DBERR_KEYVIOL.
    ds->setKeyFieldNames(QStringLiteral("CODE"));
    const struct {
        int code;
        const char *nom;
        double prix;
    } rows[] = {{1, "Café", 1.5},
                {2, "café crème", 2.0},
                {3, "Thé vert", 1.2},
                {4, "Chocolat", 2.5},
                {5, "THÉ noir", 1.2}};
    // The code doubles as the day of the month, so row 3 gets 3 January 2024. The date filter test
    // relies on this.
    for (const auto &r : rows)
        ds->AppendRecord({r.code, QString::fromUtf8(r.nom), r.prix, QDate(2024, 1, r.code)});
    // The five appends would otherwise count as pending changes. Merging them makes the rows the
    // original data, so ChangeCount starts at 0 and UpdateStatus at usUnmodified.
    ds->MergeChangeLog();
    // Appending leaves the cursor on the last row; the tests expect to start on CODE 1 with RecNo
    // 1.
    ds->First();
    return ds;
}

// Collects NOM for each row of the current view, in view order, by walking the real cursor. The
// walk fires scroll events and, like any move, would post or cancel a pending edit, so call it in
// browse state and after any check on recorded events.
QStringList names(TDataSet *ds)
{
    QStringList l;
    const TBookmark b = ds->GetBookmark();
    ds->First();
    while (!ds->Eof()) {
        l << ds->FieldByName(QStringLiteral("NOM"))->AsString();
        ds->Next();
    }
    // The cursor goes back to the record it was on, provided there was one and it can still be
    // reached; otherwise it stays where the walk ended.
    if (b >= 0 && ds->BookmarkValid(b))
        ds->GotoBookmark(b);
    return l;
}

// Records the dataset events in order.
struct EventLog {
    QStringList events;
    // Puts a recording handler on each of these thirteen events, replacing any handler set before.
    // The handlers hold a pointer to this log, so it has to stay alive and in place while the
    // dataset can still fire them.
    void attach(TDataSet *ds)
    {
        // A factory for handlers: the outer lambda takes the event's name and returns a handler
        // that appends it. Keeping only the pointer is enough because the names passed in are
        // string literals, which live as long as the program.
        auto rec = [this](const char *name) {
            return [this, name](TDataSet *) { events << QString::fromLatin1(name); };
        };
        ds->BeforeInsert = rec("BeforeInsert");
        ds->AfterInsert = rec("AfterInsert");
        ds->BeforeEdit = rec("BeforeEdit");
        ds->AfterEdit = rec("AfterEdit");
        ds->BeforePost = rec("BeforePost");
        ds->AfterPost = rec("AfterPost");
        ds->BeforeCancel = rec("BeforeCancel");
        ds->AfterCancel = rec("AfterCancel");
        ds->BeforeDelete = rec("BeforeDelete");
        ds->AfterDelete = rec("AfterDelete");
        ds->BeforeScroll = rec("BeforeScroll");
        ds->AfterScroll = rec("AfterScroll");
        ds->OnNewRecord = rec("OnNewRecord");
    }
};

// Stands in for a data-aware control. Each notice that arrives through the TDataSource becomes one
// word in events, so a test can compare both which notices came and their order.
class RecordingLink : public TDataLink
{
public:
    QStringList events;

protected:
    void ActiveChanged() override { events << QStringLiteral("active"); }
    void DataSetChanged() override { events << QStringLiteral("changed"); }
    void DataSetScrolled(int) override { events << QStringLiteral("scrolled"); }
    void EditingChanged() override { events << QStringLiteral("editing"); }
    // A null field means the record as a whole changed and is logged as "record"; a single field
    // is logged with its name, for example "field:NOM".
    void RecordChanged(TField *f) override
    {
        events << (f ? QStringLiteral("field:") + f->FieldName() : QStringLiteral("record"));
    }
    void UpdateData() override { events << QStringLiteral("update"); }
};

} // namespace

// Qt Test runs each private slot as a test, in the order declared here. A slot ending in _data is
// not a test itself: it runs first and supplies the rows for the slot of the same name, which is
// then called once per row. A misspelt pair would leave the test without its data.
class TestDataSet : public QObject
{
    Q_OBJECT
private slots:
    void eventOrder_data();
    void eventOrder();
    void editOnEmptyDatasetInserts();
    void changeLogValues();
    void undoAndCancelUpdates();
    void keyViolationInCache();
    void keyViolationRetryAndAbort();
    void requiredFieldRefused();
    void filters_data();
    void filters();
    void filterRecordEvent();
    void filterChangesKeepIndexOrder();
    void filterAfterFilter_data();
    void filterAfterFilter();
    void locate_data();
    void locate();
    void lookupDoesNotMove();
    void fieldsByName_data();
    void fieldsByName();
    void indexesAndFindNearest();
    void cursorFlags();
    void bookmarks();
    void calculatedAndLookupFields();
    void calculationReadsOtherRowsWithoutNesting();
    void validateAndChange();
    void valueStoredInPlace_data();
    void valueStoredInPlace();
    void controlsFollowDataset();
    void disableControls();
    void saveLoadRoundTrip();
    void loadRejectsForeignFile();
    void aggregates();
    void tableModel();
    void formats_data();
    void formats();
};

// Each row pairs a comma-separated script with the exact events it must fire. The order matters as
// much as the set: an insert announces BeforeScroll before OnNewRecord, and a delete wraps its
// scroll around AfterDelete.
void TestDataSet::eventOrder_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("insert") << "insert"
                            << QStringList{"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert",
                                           "AfterScroll"};
    QTest::newRow("append") << "append"
                            << QStringList{"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert",
                                           "AfterScroll"};
    QTest::newRow("edit") << "edit" << QStringList{"BeforeEdit", "AfterEdit"};
    QTest::newRow("edit post") << "edit,set,post"
                               << QStringList{"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost"};
    QTest::newRow("edit cancel") << "edit,set,cancel"
                                 << QStringList{"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel"};
    QTest::newRow("delete") << "delete"
                            << QStringList{"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"};
    // A record being inserted is not in the table yet, so Delete only cancels it: BeforeCancel and
    // AfterCancel fire, and neither delete event does.
    QTest::newRow("delete while inserting cancels")
        << "insert,delete" << QStringList{"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert",
                                          "AfterScroll",  "BeforeCancel", "AfterCancel"};
    // Moving away posts a modified record and drops an unmodified one.
    QTest::newRow("next posts modified")
        << "edit,set,next"
        << QStringList{"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"};
    // Nothing was written to the new record, so Next throws it away through Cancel before
    // scrolling. The same move after a "set" step would post it, as in the row above.
    QTest::newRow("next cancels unmodified insert")
        << "insert,next"
        << QStringList{"BeforeInsert", "BeforeScroll", "OnNewRecord",  "AfterInsert", "AfterScroll",
                       "BeforeCancel", "AfterCancel",  "BeforeScroll", "AfterScroll"};
    QTest::newRow("insert posts pending edit")
        << "edit,set,insert"
        << QStringList{"BeforeEdit",   "AfterEdit",   "BeforePost",  "AfterPost",  "BeforeInsert",
                       "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"};
    // Starting on row 5, prior goes to row 4 and the first next back to row 5. The second next
    // finds no further row but turns Eof on and still fires both scroll events. The third is
    // already at Eof, so it gets BeforeScroll alone.
    QTest::newRow("next at eof") << "last,prior,next,next,next"
                                 << QStringList{"BeforeScroll", "AfterScroll", "BeforeScroll", "AfterScroll",
                                                "BeforeScroll", "AfterScroll", "BeforeScroll"};
}

// Plays the script one word at a time on a fresh table and compares everything logged at the end.
// The handlers are attached after makeTable, so the events of filling the table are not counted.
void TestDataSet::eventOrder()
{
    QFETCH(QString, script);
    QFETCH(QStringList, expected);
    auto ds = makeTable();
    EventLog log;
    log.attach(ds.get());
    // "set" writes 101 and upwards into CODE. That both marks the record as modified and gives it
    // a key that cannot clash with 1 to 5, so the Post that follows succeeds.
    int code = 100;
    for (const QString &step : script.split(QLatin1Char(','))) {
        if (step == QLatin1String("insert"))
            ds->Insert();
        else if (step == QLatin1String("append"))
            ds->Append();
        else if (step == QLatin1String("edit"))
            ds->Edit();
        else if (step == QLatin1String("set"))
            ds->FieldByName(QStringLiteral("CODE"))->setAsInteger(++code);
        else if (step == QLatin1String("post"))
            ds->Post();
        else if (step == QLatin1String("cancel"))
            ds->Cancel();
        else if (step == QLatin1String("delete"))
            ds->Delete();
        else if (step == QLatin1String("next"))
            ds->Next();
        else if (step == QLatin1String("prior"))
            ds->Prior();
        else if (step == QLatin1String("last")) {
            ds->Last();
            // "last" only brings the cursor into position; its own events are dropped so that the
            // expected list begins with the next step.
            log.events.clear();
        }
    }
    QCOMPARE(log.events, expected);
}

// With no row to change, Edit opens a new record instead of failing, so the state becomes dsInsert
// and not dsEdit.
void TestDataSet::editOnEmptyDatasetInserts()
{
    auto ds = makeTable();
    ds->EmptyDataSet();
    QVERIFY(ds->IsEmpty());
    ds->Edit();
    QCOMPARE(ds->State(), dsInsert);
}

// Follows ChangeCount, UpdateStatus, OldValue and NewValue through one series of changes. The
// count grows by one per post or delete, not per record: two posts of record 3, one insertion and
// one deletion make 4.
void TestDataSet::changeLogValues()
{
    auto ds = makeTable();
    TField *nom = ds->FieldByName(QStringLiteral("NOM"));
    QVERIFY(ds->Locate(QStringLiteral("CODE"), 3));
    QCOMPARE(ds->ChangeCount(), 0);
    QCOMPARE(ds->UpdateStatus(), usUnmodified);

    ds->Edit();
    nom->setAsString(QStringLiteral("Thé menthe"));
    // Even before Post the two values are apart: OldValue reads the stored text while the field
    // itself reads the text being typed.
    QCOMPARE(nom->OldValue().toString(), QStringLiteral("Thé vert"));
    QCOMPARE(nom->AsString(), QStringLiteral("Thé menthe"));
    QVERIFY(ds->Modified());
    ds->Post();
    QCOMPARE(ds->ChangeCount(), 1);
    QCOMPARE(ds->UpdateStatus(), usModified);
    QCOMPARE(nom->OldValue().toString(), QStringLiteral("Thé vert"));
    QCOMPARE(nom->NewValue().toString(), QStringLiteral("Thé menthe"));

    ds->Edit();
    nom->setAsString(QStringLiteral("Thé glacé"));
    ds->Cancel();
    QCOMPARE(nom->AsString(), QStringLiteral("Thé menthe")); // a cancel shows the posted value
    QCOMPARE(ds->ChangeCount(), 1);

    ds->Edit();
    nom->setAsString(QStringLiteral("Thé glacé"));
    ds->Post();
    QCOMPARE(ds->ChangeCount(), 2);
    // The second post adds a log entry of its own, but OldValue goes back past "Thé menthe" to the
    // value the record had before any pending change.
    QCOMPARE(nom->OldValue().toString(), QStringLiteral("Thé vert")); // still the original

    ds->Append();
    QVERIFY(nom->OldValue().isNull());
    ds->FieldByName(QStringLiteral("CODE"))->setAsInteger(9);
    nom->setAsString(QStringLiteral("Eau"));
    ds->Post();
    QCOMPARE(ds->UpdateStatus(), usInserted);
    // Posting does not turn an inserted record's values into old ones. OldValue stays null while
    // the insertion is pending.
    QVERIFY(nom->OldValue().isNull());
    QCOMPARE(ds->RecordCount(), 6);

    ds->First();
    // This deletes CODE 1, a record of the original data, so the deletion itself is logged: 6 rows
    // become 5 and the count goes from 3 to 4.
    ds->Delete();
    QCOMPARE(ds->RecordCount(), 5);
    QCOMPARE(ds->ChangeCount(), 4);

    // An empty text is stored as null.
    QVERIFY(ds->Locate(QStringLiteral("CODE"), 2));
    ds->Edit();
    nom->setAsString(QString());
    QVERIFY(nom->IsNull());
    ds->Cancel();
}

// Checks the three ways back: UndoLastChange takes log entries off one by one from the newest,
// RevertRecord clears the current record's change, and CancelUpdates empties the log.
void TestDataSet::undoAndCancelUpdates()
{
    auto ds = makeTable();
    TField *nom = ds->FieldByName(QStringLiteral("NOM"));
    QVERIFY(ds->Locate(QStringLiteral("CODE"), 2));
    ds->Edit();
    nom->setAsString(QStringLiteral("Un"));
    ds->Post();
    ds->Edit();
    nom->setAsString(QStringLiteral("Deux"));
    ds->Post();
    // Two posts need two undos: "Deux" goes back to "Un" with the record still usModified, and
    // only the second undo restores "café crème" and usUnmodified. A third call finds the log
    // empty and returns false.
    QVERIFY(ds->UndoLastChange(true));
    QCOMPARE(nom->AsString(), QStringLiteral("Un"));
    QCOMPARE(ds->UpdateStatus(), usModified);
    QVERIFY(ds->UndoLastChange(true));
    QCOMPARE(nom->AsString(), QStringLiteral("café crème"));
    QCOMPARE(ds->UpdateStatus(), usUnmodified);
    QVERIFY(!ds->UndoLastChange(true));

    // A deleted record comes back with UndoLastChange.
    ds->Delete();
    QCOMPARE(ds->RecordCount(), 4);
    QVERIFY(ds->UndoLastChange(true));
    QCOMPARE(ds->RecordCount(), 5);
    // The cursor ends up on the restored record, so the edit that follows works on CODE 2 again.
    QCOMPARE(ds->FieldByName(QStringLiteral("CODE"))->AsInteger(), 2);

    // RevertRecord drops one record's change; CancelUpdates every change.
    ds->Edit();
    nom->setAsString(QStringLiteral("X"));
    ds->Post();
    ds->Append();
    ds->FieldByName(QStringLiteral("CODE"))->setAsInteger(20);
    ds->Post();
    QVERIFY(ds->Locate(QStringLiteral("CODE"), 4));
    ds->Delete();
    // Three pending changes of different kinds: record 2 modified, record 20 inserted, record 4
    // deleted. Reverting record 2 leaves the other two alone, hence 2 afterwards.
    QCOMPARE(ds->ChangeCount(), 3);
    QVERIFY(ds->Locate(QStringLiteral("CODE"), 2));
    ds->RevertRecord();
    QCOMPARE(nom->AsString(), QStringLiteral("café crème"));
    QCOMPARE(ds->ChangeCount(), 2);
    ds->CancelUpdates();
    QCOMPARE(ds->ChangeCount(), 0);
    // Cancelling removes the inserted record 20 and brings record 4 back to its old place between
    // 3 and 5, not to the end.
    QCOMPARE(names(ds.get()), (QStringList{"Café", "café crème", "Thé vert", "Chocolat", "THÉ noir"}));
}

// A duplicate key is caught at Post, in memory. The error arrives as EDBClient with DBERR_KEYVIOL,
// and the table is left unchanged.
void TestDataSet::keyViolationInCache()
{
    auto ds = makeTable();
    ds->Append();
    ds->FieldByName(QStringLiteral("CODE"))->setAsInteger(3);
    try {
        ds->Post();
        QFAIL("a duplicate key was posted");
    } catch (const EDBClient &e) {
        QCOMPARE(e.ErrorCode, DBERR_KEYVIOL);
    }
    QCOMPARE(ds->State(), dsInsert); // the record stays in edit for the user
    // Changing an existing record without touching its key is no clash.
    ds->Cancel();
    QVERIFY(ds->Locate(QStringLiteral("CODE"), 3));
    // Record 3 keeps its key, so the key check must not count the record as a duplicate of itself.
    ds->Edit();
    ds->FieldByName(QStringLiteral("PRIX"))->setAsFloat(9);
    ds->Post();
    QCOMPARE(ds->State(), dsBrowse);
}

// OnPostError decides what becomes of a failed Post through its action argument. The first handler
// repairs the record and asks for a retry; the second gives up on it.
void TestDataSet::keyViolationRetryAndAbort()
{
    auto ds = makeTable();
    int calls = 0;
    ds->OnPostError = [&](TDataSet *d, EDatabaseError &e, TDataAction &action) {
        ++calls;
        if (auto *c = dynamic_cast<EDBClient *>(&e); c && c->ErrorCode == DBERR_KEYVIOL) {
            // Field 0 is CODE, the first one declared. The record is still in edit while the
            // handler runs, so the handler can change the key before Post tries again.
            TField *k = d->Fields()[0];
            k->setAsInteger(k->AsInteger() + 1);
            action = daRetry;
        }
    };
    ds->Append();
    ds->FieldByName(QStringLiteral("CODE"))->setAsInteger(4);
    ds->Post(); // 4 and 5 exist: posted as 6
    // The handler runs once per failed try: 4 clashes and becomes 5, 5 clashes and becomes 6, and
    // 6 is free. That is two calls and one posted row.
    QCOMPARE(calls, 2);
    QCOMPARE(ds->FieldByName(QStringLiteral("CODE"))->AsInteger(), 6);
    QCOMPARE(ds->State(), dsBrowse);

    // Duplicates skipped: abort silently and drop the row.
    ds->OnPostError = [](TDataSet *d, EDatabaseError &, TDataAction &action) {
        action = daAbort;
        // daAbort only ends the Post, with EAbort in place of the key error. It is this Cancel
        // that drops the new row and returns the dataset to dsBrowse, so the count stays at the 6
        // reached above.
        d->Cancel();
    };
    ds->Append();
    ds->FieldByName(QStringLiteral("CODE"))->setAsInteger(1);
    QVERIFY_THROWS_EXCEPTION(EAbort, ds->Post());
    QCOMPARE(ds->State(), dsBrowse);
    QCOMPARE(ds->RecordCount(), 6);
}

// A required field left null stops Post. The message has to name the field so the user knows what
// to fill in, and the record stays in insert with its other values.
void TestDataSet::requiredFieldRefused()
{
    auto ds = makeTable();
    ds->FieldByName(QStringLiteral("CODE"))->setRequired(true);
    ds->Append();
    ds->FieldByName(QStringLiteral("NOM"))->setAsString(QStringLiteral("x"));
    try {
        ds->Post();
        QFAIL("posted without CODE");
    } catch (const EDatabaseError &e) {
        QVERIFY2(e.Message.contains(QStringLiteral("CODE")), qPrintable(e.Message));
    }
    QCOMPARE(ds->State(), dsInsert);
}

// Each row gives a filter, its option flags as an int, and the names that pass, joined with commas
// in table order. An empty expected text means that no row passes.
void TestDataSet::filters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("expected");
    QTest::newRow("like contains ci")
        << "(NOM LIKE '%thé%')" << int(foCaseInsensitive) << "Thé vert,THÉ noir";
    // Without foCaseInsensitive the match is exact: both tea names begin with a capital T, so a
    // small "thé" is found in neither.
    QTest::newRow("like contains cs") << "NOM LIKE '%thé%'" << 0 << "";
    QTest::newRow("like prefix") << "NOM LIKE 'Caf%'" << 0 << "Café";
    // An underscore stands for exactly one character, and without a percent sign the whole text
    // must fit: "Café" has four letters, while "café crème" is too long even though it begins the
    // same way.
    QTest::newRow("like underscore") << "NOM LIKE '_af_'" << int(foCaseInsensitive) << "Café";
    QTest::newRow("like contains underscore")
        << "NOM LIKE '%h_%'" << int(foCaseInsensitive) << "Thé vert,Chocolat,THÉ noir";
    QTest::newRow("like contains nothing")
        << "NOM LIKE '%%'" << 0 << "Café,café crème,Thé vert,Chocolat,THÉ noir";
    // The parser has to accept AND with no blanks around it, directly between two parentheses.
    QTest::newRow("words AND no blanks")
        << "(NOM LIKE '%caf%')AND(NOM LIKE '%cr%')" << int(foCaseInsensitive) << "café crème";
    QTest::newRow("or") << "CODE=1 OR CODE=4" << 0 << "Café,Chocolat";
    QTest::newRow("comparison") << "PRIX>1.2" << 0 << "Café,café crème,Chocolat";
    QTest::newRow("le and ne") << "PRIX<=1.5 AND CODE<>3" << 0 << "Café,THÉ noir";
    QTest::newRow("equal text ci") << "NOM='chocolat'" << int(foCaseInsensitive) << "Chocolat";
    // In an equality test a final star means "begins with". The case still counts, so "THÉ noir"
    // fails. With foNoPartialCompare, in the next row, the star is an ordinary character and
    // nothing matches.
    QTest::newRow("partial star") << "NOM='Th*'" << 0 << "Thé vert";
    QTest::newRow("no partial compare") << "NOM='Th*'" << int(foNoPartialCompare) << "";
    QTest::newRow("not and parentheses") << "NOT (CODE>2)" << 0 << "Café,café crème";
    QTest::newRow("in") << "CODE IN (2,5)" << 0 << "café crème,THÉ noir";
    // Dates are read day first: '03/01/2024' is 3 January, which keeps codes 3, 4 and 5. Read
    // month first it would be 1 March and nothing would pass.
    QTest::newRow("date") << "DT>='03/01/2024'" << 0 << "Thé vert,Chocolat,THÉ noir";
    QTest::newRow("is null") << "NOM IS NULL" << 0 << "";
    QTest::newRow("empty filter") << "" << 0 << "Café,café crème,Thé vert,Chocolat,THÉ noir";
}

// The options and text are set before the filter is switched on, and setFiltered(false) must bring
// all five rows back, whatever the filter hid.
void TestDataSet::filters()
{
    QFETCH(QString, filter);
    QFETCH(int, options);
    QFETCH(QString, expected);
    auto ds = makeTable();
    ds->setFilterOptions(options);
    ds->setFilter(filter);
    ds->setFiltered(true);
    QCOMPARE(names(ds.get()).join(QLatin1Char(',')), expected);
    ds->setFiltered(false);
    QCOMPARE(ds->RecordCount(), 5);
}

// The pairs cover both directions, because a longer text does not always mean fewer rows. Only
// where the second filter is sure to narrow the first can the rows already found serve as the
// starting point.
void TestDataSet::filterAfterFilter_data()
{
    // Each keystroke of a search sets a new filter on top of the last one: whether it
    // narrows the last one or not, the rows and their order are those of a fresh filter.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("longer word") << "NOM LIKE '%ca%'"
                                 << "NOM LIKE '%caf%'";
    QTest::newRow("shorter word") << "NOM LIKE '%caf%'"
                                  << "NOM LIKE '%ca%'";
    QTest::newRow("second word") << "(NOM LIKE '%c%')"
                                 << "(NOM LIKE '%c%')AND(NOM LIKE '%r%')";
    QTest::newRow("second word dropped") << "(NOM LIKE '%c%')AND(NOM LIKE '%r%')"
                                         << "(NOM LIKE '%c%')";
    QTest::newRow("second word longer") << "(NOM LIKE '%c%')AND(NOM LIKE '%r%')"
                                        << "(NOM LIKE '%c%')AND(NOM LIKE '%re%')";
    QTest::newRow("prefix longer") << "NOM LIKE 'T%'"
                                   << "NOM LIKE 'Th%'";
    QTest::newRow("no final wildcard") << "NOM LIKE '%t'"
                                       << "NOM LIKE '%ot'";
    QTest::newRow("or added") << "NOM LIKE '%caf%'"
                              << "NOM LIKE '%caf%' OR CODE=3";
    // Under a negation a longer word lets more rows in: "Chocolat" contains "c" but not "ca", so
    // it is hidden by the first filter and shown by the second.
    QTest::newRow("not like longer") << "NOM NOT LIKE '%c%'"
                                     << "NOM NOT LIKE '%ca%'";
    QTest::newRow("negated longer") << "NOT (NOM LIKE '%c%')"
                                    << "NOT (NOM LIKE '%ch%')";
    QTest::newRow("another field") << "NOM LIKE '%o%'"
                                   << "NOM LIKE '%o%' AND PRIX>1.2";
    QTest::newRow("underscore added") << "NOM LIKE '%h%'"
                                      << "NOM LIKE '%h_%'";
}

// Compares two tables: "fresh" only ever has the second filter, while "typed" reaches it by way of
// the first. The index on PRIX;NOM makes the comparison cover row order as well as content.
void TestDataSet::filterAfterFilter()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    auto fresh = makeTable();
    fresh->setIndexFieldNames(QStringLiteral("PRIX;NOM"));
    fresh->setFilterOptions(foCaseInsensitive);
    fresh->setFilter(second);
    fresh->setFiltered(true);
    auto typed = makeTable();
    typed->setIndexFieldNames(QStringLiteral("PRIX;NOM"));
    typed->setFilterOptions(foCaseInsensitive);
    typed->setFilter(first);
    typed->setFiltered(true);
    typed->setFilter(second);
    QCOMPARE(names(typed.get()), names(fresh.get()));
    // A row changed between two keystrokes is judged on its new value.
    typed->setFilter(first);
    // The filter has to be off to reach record 2, since several of the first filters hide it:
    // "café crème" does not pass LIKE 'T%', for example, and Locate would not find it.
    typed->setFiltered(false);
    QVERIFY(typed->Locate(QStringLiteral("CODE"), 2));
    typed->Edit();
    // The new name changes the verdict of some filters. "café crème" has no "h", but this text
    // passes '%h_%', so a result remembered from before the edit would lack the row.
    typed->FieldByName(QStringLiteral("NOM"))->setAsString(QStringLiteral("Cafetière Thé crème"));
    typed->Post();
    typed->setFiltered(true);
    typed->setFilter(second);
    fresh->setFiltered(false);
    QVERIFY(fresh->Locate(QStringLiteral("CODE"), 2));
    fresh->Edit();
    fresh->FieldByName(QStringLiteral("NOM"))->setAsString(QStringLiteral("Cafetière Thé crème"));
    fresh->Post();
    fresh->setFiltered(true);
    QCOMPARE(names(typed.get()), names(fresh.get()));
}

// One table goes through a chain of filters, with an edit, an insertion and a deletion in between,
// and each view must come out in index order.
void TestDataSet::filterChangesKeepIndexOrder()
{
    // A new filter reuses the index order of the previous view: edits, insertions and
    // deletions made between two filters must still show in their place.
    auto ds = makeTable();
    ds->setIndexFieldNames(QStringLiteral("PRIX;NOM"));
    ds->setFilterOptions(foCaseInsensitive);
    ds->setFiltered(true);
    ds->setFilter(QStringLiteral("NOM LIKE '%t%'"));
    // THÉ noir and Thé vert share the price 1.2, so the second index field, NOM, decides between
    // them. Chocolat comes last at 2.5.
    QCOMPARE(names(ds.get()), (QStringList{"THÉ noir", "Thé vert", "Chocolat"}));
    ds->setFilter(QStringLiteral("NOM LIKE '%c%'"));
    QCOMPARE(names(ds.get()), (QStringList{"Café", "café crème", "Chocolat"}));
    QVERIFY(ds->Locate(QStringLiteral("NOM"), QStringLiteral("Chocolat")));
    ds->Edit();
    // Lowering the price from 2.5 to 0.5 moves Chocolat from the end of the index to the front.
    // The next filter must show it before THÉ noir at 1.2.
    ds->FieldByName(QStringLiteral("PRIX"))->setAsFloat(0.5);
    ds->Post();
    ds->setFilter(QStringLiteral("NOM LIKE '%o%'"));
    QCOMPARE(names(ds.get()), (QStringList{"Chocolat", "THÉ noir"}));
    ds->setFilter(QString());
    ds->Append();
    ds->FieldByName(QStringLiteral("CODE"))->setAsInteger(8);
    ds->FieldByName(QStringLiteral("NOM"))->setAsString(QStringLiteral("Cidre"));
    ds->FieldByName(QStringLiteral("PRIX"))->setAsFloat(1.2);
    ds->Post();
    QVERIFY(ds->Locate(QStringLiteral("NOM"), QStringLiteral("Café")));
    ds->Delete();
    ds->setFilter(QStringLiteral("NOM LIKE '%c%'"));
    // Chocolat at 0.5, Cidre at 1.2 and café crème at 2.0: the inserted row stands in its place
    // and the deleted Café is gone.
    QCOMPARE(names(ds.get()), (QStringList{"Chocolat", "Cidre", "café crème"}));
    ds->setIndexFieldNames(QStringLiteral("NOM"));
    ds->setFilter(QStringLiteral("NOM LIKE '%r%'"));
    // foCaseInsensitive applies to the filter, not to this index: capitals sort before small
    // letters, so "café crème" comes after "Thé vert".
    QCOMPARE(names(ds.get()), (QStringList{"Cidre", "THÉ noir", "Thé vert", "café crème"}));
}

// The filter handler reads the candidate row through the dataset's ordinary fields and answers in
// accept. It must judge the row it is given without moving the dataset.
void TestDataSet::filterRecordEvent()
{
    auto ds = makeTable();
    ds->OnFilterRecord = [](TDataSet *d, bool &accept) {
        accept = d->FieldByName(QStringLiteral("CODE"))->AsInteger() % 2 == 0;
    };
    ds->setFiltered(true);
    QCOMPARE(names(ds.get()), (QStringList{"café crème", "Chocolat"}));
    // A posted record that no longer passes leaves the view.
    ds->First();
    ds->Edit();
    // Changing CODE from 2 to 7 makes it odd, so the handler rejects the record after the post and
    // only Chocolat, code 4, remains.
    ds->FieldByName(QStringLiteral("CODE"))->setAsInteger(7);
    ds->Post();
    QCOMPARE(ds->RecordCount(), 1);
    // A bad expression is refused with a message and leaves the old filter.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds->setFilter(QStringLiteral("NOM LIKE")));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds->setFilter(QStringLiteral("INCONNU=1")));
}

// The value is a single QVariant for one field, or a QVariantList in the order of the names when
// several are joined with semicolons.
void TestDataSet::locate_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QVariant>("values");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("expected"); // CODE found, 0 none
    QTest::newRow("exact") << "NOM" << QVariant(QStringLiteral("Chocolat")) << 0 << 4;
    QTest::newRow("exact is case sensitive") << "NOM" << QVariant(QStringLiteral("chocolat")) << 0 << 0;
    QTest::newRow("case insensitive")
        << "NOM" << QVariant(QStringLiteral("chocolat")) << int(loCaseInsensitive) << 4;
    QTest::newRow("partial") << "NOM" << QVariant(QStringLiteral("Th")) << int(loPartialKey) << 3;
    QTest::newRow("partial is case sensitive")
        << "NOM" << QVariant(QStringLiteral("th")) << int(loPartialKey) << 0;
    QTest::newRow("partial case insensitive")
        << "NOM" << QVariant(QStringLiteral("caf")) << int(loPartialKey | loCaseInsensitive) << 1;
    QTest::newRow("whole text not partial") << "NOM" << QVariant(QStringLiteral("Caf")) << 0 << 0;
    QTest::newRow("number from text") << "CODE" << QVariant(QStringLiteral("5")) << 0 << 5;
    QTest::newRow("float key") << "PRIX" << QVariant(2.5) << 0 << 4;
    // Both fields must match the same row: the price 1.2 alone would stop at code 3, and only the
    // name leads to code 5.
    QTest::newRow("two fields") << "PRIX;NOM" << QVariant(QVariantList{1.2, QStringLiteral("THÉ noir")}) << 0
                                << 5;
    QTest::newRow("not found") << "CODE" << QVariant(42) << 0 << 0;
    // Text that cannot be converted to the field's type counts as not found; Locate returns false
    // instead of raising a conversion error.
    QTest::newRow("bad value matches nothing") << "CODE" << QVariant(QStringLiteral("abc")) << 0 << 0;
}

void TestDataSet::locate()
{
    QFETCH(QString, fields);
    QFETCH(QVariant, values);
    QFETCH(int, options);
    QFETCH(int, expected);
    // Each case runs once in table order and once in NOM order, since an index may lead to another
    // way of searching. The answer must be the same, even for a partial key that fits several
    // rows.
    for (const QString &index : {QString(), QStringLiteral("NOM")}) {
        auto ds = makeTable();
        ds->setIndexFieldNames(index);
        // The search starts from code 2, which is the expected answer of no data row. A successful
        // Locate therefore has to move, and a failed one has to leave the cursor exactly here.
        QVERIFY(ds->Locate(QStringLiteral("CODE"), 2));
        const bool found = ds->Locate(fields, values, options);
        QCOMPARE(found, expected != 0);
        QCOMPARE(ds->FieldByName(QStringLiteral("CODE"))->AsInteger(), expected ? expected : 2);
    }
}

// The near misses differ from a real name in one respect each: PRI is one letter short, CODES one
// letter long, and NON has the right length but another last letter.
void TestDataSet::fieldsByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("found");
    QTest::newRow("as declared") << QStringLiteral("PRIX") << QStringLiteral("PRIX");
    QTest::newRow("another case") << QStringLiteral("nOm") << QStringLiteral("NOM");
    QTest::newRow("shorter than a field") << QStringLiteral("PRI") << QString();
    QTest::newRow("longer than a field") << QStringLiteral("CODES") << QString();
    QTest::newRow("same length, other name") << QStringLiteral("NON") << QString();
    QTest::newRow("empty") << QString() << QString();
}

// Fields are asked by name in any case; a name that only begins or extends one finds nothing.
void TestDataSet::fieldsByName()
{
    QFETCH(QString, name);
    QFETCH(QString, found);
    auto ds = makeTable();
    // FindField and FieldByName use the same matching but differ on a miss: the first returns
    // null, the second throws EDatabaseError. On a hit both return the same TField object.
    TField *f = ds->FindField(name);
    QCOMPARE(f ? f->FieldName() : QString(), found);
    if (found.isEmpty())
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds->FieldByName(name));
    else
        QCOMPARE(ds->FieldByName(name), f);
}

// Lookup searches like Locate but returns the value of another field and leaves the cursor on row
// 1, without a single event. A key that does not exist gives a null value.
void TestDataSet::lookupDoesNotMove()
{
    auto ds = makeTable();
    EventLog log;
    log.attach(ds.get());
    QCOMPARE(ds->Lookup(QStringLiteral("CODE"), 4, QStringLiteral("NOM")).toString(),
             QStringLiteral("Chocolat"));
    QVERIFY(ds->Lookup(QStringLiteral("CODE"), 40, QStringLiteral("NOM")).isNull());
    QCOMPARE(ds->RecNo(), 1);
    QVERIFY(log.events.isEmpty());
}

// Covers an order given by field names, named indexes with options, and FindNearest, which
// searches in the current index and so needs one to be set.
void TestDataSet::indexesAndFindNearest()
{
    auto ds = makeTable();
    ds->setIndexFieldNames(QStringLiteral("PRIX;NOM"));
    QCOMPARE(names(ds.get()), (QStringList{"THÉ noir", "Thé vert", "Café", "café crème", "Chocolat"}));
    ds->AddIndex(QStringLiteral("NOMCI"), QStringLiteral("NOM"), ixCaseInsensitive);
    ds->AddIndex(QStringLiteral("PRIXDESC"), QStringLiteral("PRIX"), ixDescending);
    ds->setIndexName(QStringLiteral("NOMCI"));
    // The two ways of choosing an order exclude each other: naming an index clears the field list
    // set earlier.
    QCOMPARE(ds->IndexFieldNames(), QString());
    QCOMPARE(names(ds.get()), (QStringList{"Café", "café crème", "Chocolat", "THÉ noir", "Thé vert"}));
    ds->FindNearest({QStringLiteral("ch")});
    QCOMPARE(ds->FieldByName(QStringLiteral("NOM"))->AsString(), QStringLiteral("Chocolat"));
    // FindNearest stops at the first key not below the one asked for. No name begins with "d", so
    // it lands on THÉ noir, the next one after Chocolat.
    ds->FindNearest({QStringLiteral("d")});
    QCOMPARE(ds->FieldByName(QStringLiteral("NOM"))->AsString(), QStringLiteral("THÉ noir"));
    // When the value lies beyond every key, the cursor goes to the last row rather than staying
    // where it was.
    ds->FindNearest({QStringLiteral("zz")});
    QCOMPARE(ds->FieldByName(QStringLiteral("NOM"))->AsString(), QStringLiteral("Thé vert"));
    // A posted record takes its place in the index.
    ds->Append();
    ds->FieldByName(QStringLiteral("CODE"))->setAsInteger(8);
    ds->FieldByName(QStringLiteral("NOM"))->setAsString(QStringLiteral("Cidre"));
    ds->Post();
    QCOMPARE(ds->RecNo(), 4); // Café, café crème, Chocolat, Cidre
    ds->setIndexName(QStringLiteral("PRIXDESC"));
    ds->First();
    QCOMPARE(ds->FieldByName(QStringLiteral("NOM"))->AsString(), QStringLiteral("Chocolat"));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds->setIndexName(QStringLiteral("NONE")));
    // An empty index name returns to the order in which the records were added.
    ds->setIndexName(QString());
    QCOMPARE(names(ds.get()).first(), QStringLiteral("Café"));
}

// Bof and Eof are not the same as being on the first or last row: moving to row 4 clears Bof, and
// Eof comes on when a move tries to go past the end.
void TestDataSet::cursorFlags()
{
    auto ds = makeTable();
    QVERIFY(ds->Bof());
    QVERIFY(!ds->Eof());
    QCOMPARE(ds->RecNo(), 1);
    ds->Prior();
    QVERIFY(ds->Bof());
    QCOMPARE(ds->MoveBy(3), 3);
    QCOMPARE(ds->RecNo(), 4);
    QVERIFY(!ds->Bof());
    // MoveBy returns the rows really crossed: from row 4 of 5, a request for 10 moves 1 and sets
    // Eof.
    QCOMPARE(ds->MoveBy(10), 1);
    QVERIFY(ds->Eof());
    QCOMPARE(ds->RecNo(), 5);
    ds->setRecNo(2);
    QCOMPARE(ds->FieldByName(QStringLiteral("CODE"))->AsInteger(), 2);
    QVERIFY(!ds->Eof());
    ds->Last();
    ds->Delete();
    // After the last row is deleted there is no next one, so the cursor falls back to the row
    // before it.
    QCOMPARE(ds->RecNo(), 4);
    ds->EmptyDataSet();
    QVERIFY(ds->Eof() && ds->Bof() && ds->IsEmpty());
    // Record numbers start at 1, so 0 means there is no current record. An empty table is at both
    // ends at once.
    QCOMPARE(ds->RecNo(), 0);
}

// A bookmark names a record, not a position. Code 3 is the third row when the bookmark is taken
// and the fourth once NOM orders the table, yet the bookmark still finds it. Once the record is
// deleted, BookmarkValid says no and GotoBookmark throws.
void TestDataSet::bookmarks()
{
    auto ds = makeTable();
    ds->setRecNo(3);
    const TBookmark b = ds->GetBookmark();
    ds->setIndexFieldNames(QStringLiteral("NOM"));
    ds->First();
    ds->GotoBookmark(b);
    QCOMPARE(ds->FieldByName(QStringLiteral("CODE"))->AsInteger(), 3);
    ds->Delete();
    QVERIFY(!ds->BookmarkValid(b));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds->GotoBookmark(b));
}

// Two kinds of field without stored data: MONTANT is worked out by OnCalcFields, and LIB is
// fetched from another dataset through the value of CODE.
void TestDataSet::calculatedAndLookupFields()
{
    // The lookup field keeps a pointer to this dataset. Declared first, it is destroyed after ds,
    // so the pointer stays good for as long as ds exists.
    TClientDataSet lookup;
    lookup.FieldDefs() << TFieldDef{QStringLiteral("CODE"), ftInteger}
                       << TFieldDef{QStringLiteral("LIB"), ftString, 20};
    lookup.CreateDataSet();
    lookup.AppendRecord({1, QStringLiteral("un")});
    lookup.AppendRecord({2, QStringLiteral("deux")});

    TClientDataSet ds;
    ds.AddField(QStringLiteral("CODE"), ftInteger);
    ds.AddField(QStringLiteral("QTE"), ftFloat);
    ds.AddField(QStringLiteral("PU"), ftFloat);
    ds.AddField(QStringLiteral("MONTANT"), ftFloat, 0, fkCalculated);
    ds.AddLookupField(QStringLiteral("LIB"), ftString, 20, QStringLiteral("CODE"), &lookup,
                      QStringLiteral("CODE"), QStringLiteral("LIB"));
    int calcs = 0;
    ds.OnCalcFields = [&](TDataSet *d) {
        ++calcs;
        QCOMPARE(d->State(), dsCalcFields);
        d->FieldByName(QStringLiteral("MONTANT"))
            ->setAsFloat(d->FieldByName(QStringLiteral("QTE"))->AsFloat() *
                         d->FieldByName(QStringLiteral("PU"))->AsFloat());
    };
    ds.CreateDataSet();
    // The values fill CODE, QTE and PU in field order. MONTANT then becomes 3.0 * 1.5 = 4.5, and
    // code 2 gives "deux".
    ds.AppendRecord({2, 3.0, 1.5});
    QCOMPARE(ds.FieldByName(QStringLiteral("MONTANT"))->AsFloat(), 4.5);
    QCOMPARE(ds.FieldByName(QStringLiteral("LIB"))->AsString(), QStringLiteral("deux"));
    ds.Edit();
    ds.FieldByName(QStringLiteral("QTE"))->setAsFloat(4);
    QCOMPARE(ds.FieldByName(QStringLiteral("MONTANT"))->AsFloat(), 6.0); // recalculated while editing
    // The lookup follows its key field at once, before the post: code 1 now reads "un".
    ds.FieldByName(QStringLiteral("CODE"))->setAsInteger(1);
    QCOMPARE(ds.FieldByName(QStringLiteral("LIB"))->AsString(), QStringLiteral("un"));
    ds.Post();
    // The write that works inside OnCalcFields, where the state is dsCalcFields, is refused here
    // outside it.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds.FieldByName(QStringLiteral("MONTANT"))->setAsFloat(1));
    QVERIFY(calcs > 0);
    QCOMPARE(ds.State(), dsBrowse);
    QCOMPARE(ds.Fields().size(), 5);
}

// A calculated field that fetches the values of every row read in one go (one statement for
// the rows shown) reads the other rows' keys from inside its own calculation: those reads must
// not calculate the other rows there and then, one inside the other.
void TestDataSet::calculationReadsOtherRowsWithoutNesting()
{
    TClientDataSet ds;
    ds.AddField(QStringLiteral("CODE"), ftInteger);
    ds.AddField(QStringLiteral("RANG"), ftInteger, 0, fkCalculated);
    int depth = 0, deepest = 0;
    ds.OnCalcFields = [&](TDataSet *d) {
        // depth goes up on entry and down on exit, and deepest keeps the maximum. If a read of
        // another row started that row's calculation inside this one, deepest would reach 2.
        deepest = qMax(deepest, ++depth);
        const TField *code = d->FieldByName(QStringLiteral("CODE"));
        const int own = code->AsInteger();
        int rank = 1;
        for (int row = 0; row < d->RecordCount(); ++row)
            rank += d->valueAt(row, code).toInt() < own ? 1 : 0;
        d->FieldByName(QStringLiteral("RANG"))->setAsInteger(rank);
        --depth;
    };
    ds.CreateDataSet();
    for (int code : {30, 10, 50, 20, 40})
        ds.AppendRecord({code});
    ds.MergeChangeLog();
    const TField *rang = ds.FieldByName(QStringLiteral("RANG"));
    QList<int> ranks;
    for (int row = 0; row < ds.RecordCount(); ++row)
        ranks << ds.valueAt(row, rang).toInt();
    // For the codes 30, 10, 50, 20, 40: two codes are below 30, so it ranks 3, and none is below
    // 10, so it ranks 1. The ranks must reflect the finished table, not the rows present when each
    // one was appended.
    QCOMPARE(ranks, QList<int>({3, 1, 5, 2, 4}));
    QCOMPARE(deepest, 1);
}

// A value the program wrote to the database itself, stored into its row as if read so: no
// event, no change pending, the cursor on the record it was on; the row placed again when the
// value moves it in the order or out of the filter.
void TestDataSet::valueStoredInPlace_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QStringList>("shown"); // the names in the view's order, after
    QTest::newRow("a field outside the order")
        << QString() << QString() << "PRIX" << QVariant(9.0)
        << QStringList{"Café", "café crème", "Thé vert", "Chocolat", "THÉ noir"};
    // Café becomes "Zèbre" and moves from the front to the place after Thé vert. It still comes
    // before "café crème", because capitals sort before small letters.
    QTest::newRow("the order's key") << "NOM" << QString() << "NOM" << QVariant(QStringLiteral("Zèbre"))
                                     << QStringList{"Chocolat", "THÉ noir", "Thé vert", "Zèbre",
                                                    "café crème"};
    QTest::newRow("out of the filter") << QString() << "PRIX < 2"
                                       << "PRIX" << QVariant(3.0) << QStringList{"Thé vert", "THÉ noir"};
}

// The changed row is Café while the cursor stands on Thé vert, so a store that moved the cursor or
// worked on the current record would show at once.
void TestDataSet::valueStoredInPlace()
{
    QFETCH(QString, order);
    QFETCH(QString, filter);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QStringList, shown);
    auto ds = makeTable();
    ds->setIndexFieldNames(order);
    ds->setFilter(filter);
    ds->setFiltered(!filter.isEmpty());
    QVERIFY(ds->Locate(QStringLiteral("NOM"), QStringLiteral("Thé vert")));
    EventLog log;
    log.attach(ds.get());
    TDataSource source;
    source.setDataSet(ds.get());
    RecordingLink link;
    link.setDataSource(&source);
    // Connecting the link can send notices of its own; they are cleared so that only those of
    // storeValueAt would count.
    link.events.clear();
    int row = 0;
    // valueAt reads any row of the view without moving the cursor. The loop has no bound of its
    // own: it ends because Café passes the filter in each data row, 1.5 being below 2.
    while (ds->valueAt(row, ds->FieldByName(QStringLiteral("NOM"))).toString() != QStringLiteral("Café"))
        ++row;
    ds->storeValueAt(row, ds->FieldByName(field), value);
    // These checks come before names(), whose walk through the rows fires scroll events and would
    // fill both logs.
    QVERIFY2(log.events.isEmpty(), qPrintable(log.events.join(u',')));
    QVERIFY2(link.events.isEmpty(), qPrintable(link.events.join(u',')));
    QCOMPARE(ds->FieldByName(QStringLiteral("NOM"))->AsString(), QStringLiteral("Thé vert"));
    QCOMPARE(ds->ChangeCount(), 0);
    QCOMPARE(names(ds.get()), shown);
    // In the last data row the new price takes Café out of the filter, so the filter is lifted
    // before looking for the record and reading the stored value.
    ds->setFiltered(false);
    QVERIFY(ds->Locate(QStringLiteral("CODE"), 1));
    QCOMPARE(ds->FieldByName(field)->Value(), value);
    // Refused while a row is being changed: the edit would write over it.
    ds->Edit();
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds->storeValueAt(0, ds->FieldByName(field), value));
    ds->Cancel();
}

// OnValidate runs before OnChange and can refuse a value by throwing. During the handler the field
// already reads as the new value, which is why the log shows "validate:-1" for a value that is
// never kept.
void TestDataSet::validateAndChange()
{
    auto ds = makeTable();
    TField *prix = ds->FieldByName(QStringLiteral("PRIX"));
    QStringList order;
    prix->OnValidate = [&](TField *f) {
        order << QStringLiteral("validate:") + f->AsString();
        if (f->AsFloat() < 0)
            throw Exception(QStringLiteral("Prix négatif"));
    };
    prix->OnChange = [&](TField *f) { order << QStringLiteral("change:") + f->AsString(); };
    ds->Edit();
    prix->setAsFloat(3);
    QVERIFY_THROWS_EXCEPTION(Exception, prix->setAsFloat(-1));
    // The refused -1 leaves the earlier 3 in place, and the order list shows no "change" for it.
    QCOMPARE(prix->AsFloat(), 3.0);
    QCOMPARE(order, (QStringList{"validate:3", "change:3", "validate:-1"}));
    // Read-only fields refuse, conversions are checked.
    ds->FieldByName(QStringLiteral("NOM"))->setReadOnly(true);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                             ds->FieldByName(QStringLiteral("NOM"))->setAsString(QStringLiteral("x")));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                             ds->FieldByName(QStringLiteral("CODE"))->setAsString(QStringLiteral("1a")));
    // Blanks around a number are ignored in the conversion, whereas a stray letter, as in "1a"
    // above, makes it fail.
    ds->FieldByName(QStringLiteral("CODE"))->setAsString(QStringLiteral(" 12 "));
    QCOMPARE(ds->FieldByName(QStringLiteral("CODE"))->AsInteger(), 12);
    ds->Cancel();
    // Browsing refuses writes.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, prix->setAsFloat(1));
}

// Follows the notices a control receives through a TDataSource for each step of an edit.
void TestDataSet::controlsFollowDataset()
{
    auto ds = makeTable();
    TDataSource src;
    src.setDataSet(ds.get());
    RecordingLink link;
    link.setDataSource(&src);
    QVERIFY(link.Active());
    link.events.clear();
    ds->Next();
    QCOMPARE(link.events, QStringList{"scrolled"});
    link.events.clear();
    ds->Edit();
    QCOMPARE(link.events, (QStringList{"editing", "record"}));
    QVERIFY(link.Editing());
    link.events.clear();
    ds->FieldByName(QStringLiteral("NOM"))->setAsString(QStringLiteral("x"));
    QCOMPARE(link.events, QStringList{"field:NOM"});
    link.events.clear();
    ds->Post();
    // "update" comes first, while the record is still in edit, so that a control can hand over
    // what was typed before the record is stored. Only then do the end of editing and the new
    // content follow.
    QCOMPARE(link.events, (QStringList{"update", "editing", "changed"}));
    ds->Close();
    QVERIFY(!link.Active());
    // AutoEdit through the link.
    ds->CreateDataSet();
    ds->AppendRecord({1});
    // With AutoEdit off, the link's Edit returns false and leaves the dataset alone. With it on,
    // the same call puts the dataset into dsEdit.
    src.setAutoEdit(false);
    QVERIFY(!link.Edit());
    src.setAutoEdit(true);
    QVERIFY(link.Edit());
    QCOMPARE(ds->State(), dsEdit);
}

// DisableControls and EnableControls are counted, so each disable needs its own enable. After two
// disables the first enable changes nothing; the second sends a single "changed" for the whole
// loop in place of one notice per row.
void TestDataSet::disableControls()
{
    auto ds = makeTable();
    TDataSource src;
    src.setDataSet(ds.get());
    RecordingLink link;
    link.setDataSource(&src);
    link.events.clear();
    ds->DisableControls();
    ds->DisableControls();
    while (!ds->Eof())
        ds->Next();
    ds->EnableControls();
    QVERIFY(link.events.isEmpty());
    QVERIFY(ds->ControlsDisabled());
    ds->EnableControls();
    QCOMPARE(link.events, QStringList{"changed"});
}

// Saves one field of each listed type, together with pending changes, and loads the file into a
// dataset that was given no fields. The structure, the values and the change log must all come
// from the file.
void TestDataSet::saveLoadRoundTrip()
{
    TClientDataSet ds;
    ds.FieldDefs() << TFieldDef{QStringLiteral("I"), ftInteger} << TFieldDef{QStringLiteral("L"), ftLargeint}
                   << TFieldDef{QStringLiteral("S"), ftString, 20} << TFieldDef{QStringLiteral("F"), ftFloat}
                   << TFieldDef{QStringLiteral("N"), ftBCD, 0, false, 18, 4}
                   << TFieldDef{QStringLiteral("B"), ftBoolean} << TFieldDef{QStringLiteral("D"), ftDate}
                   << TFieldDef{QStringLiteral("T"), ftTime} << TFieldDef{QStringLiteral("DT"), ftDateTime}
                   << TFieldDef{QStringLiteral("M"), ftMemo} << TFieldDef{QStringLiteral("BL"), ftBlob};
    ds.CreateDataSet();
    // The length is given because the data begins with a zero byte; without it the array would be
    // taken as a text that ends at once.
    const QByteArray bytes("\x00\x01\xff\x7f", 4);
    const QDateTime when(QDate(2024, 2, 29), QTime(23, 59, 58, 123));
    // The values are awkward on purpose: a number beyond 32 bits, accents and quotation marks, a
    // time with milliseconds, a leap day and a memo with a line break.
    ds.AppendRecord({-7, qlonglong(9000000000LL), QStringLiteral("Épicerie « fine »"), 0.1 + 0.2, 12.3456789,
                     true, QDate(1999, 12, 31), QTime(7, 8, 9), when, QStringLiteral("ligne 1\nligne 2"),
                     bytes});
    // Only the first field gets a value; the others stay null and must still be null after
    // loading.
    ds.AppendRecord({2});
    ds.MergeChangeLog();
    ds.First();
    ds.Edit();
    ds.FieldByName(QStringLiteral("S"))->setAsString(QStringLiteral("modifié"));
    ds.Post();
    ds.Last();
    ds.Delete();
    // One modification and one deletion are pending, so the file has to carry a record that is no
    // longer visible as well as the earlier text of a changed one.
    QCOMPARE(ds.ChangeCount(), 2);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("1-.xml"));
    ds.SaveToFile(file);

    TClientDataSet back;
    back.LoadFromFile(file);
    QCOMPARE(back.RecordCount(), 1);
    QCOMPARE(back.ChangeCount(), 2);
    QCOMPARE(back.FieldByName(QStringLiteral("N"))->Scale(), 4);
    back.First();
    QCOMPARE(back.UpdateStatus(), usModified);
    QCOMPARE(back.FieldByName(QStringLiteral("S"))->AsString(), QStringLiteral("modifié"));
    QCOMPARE(back.FieldByName(QStringLiteral("S"))->OldValue().toString(),
             QStringLiteral("Épicerie « fine »"));
    QCOMPARE(back.FieldByName(QStringLiteral("I"))->Value(), QVariant(-7));
    QCOMPARE(back.FieldByName(QStringLiteral("L"))->AsLargeInt(), 9000000000LL);
    QCOMPARE(back.FieldByName(QStringLiteral("F"))->AsFloat(), 0.1 + 0.2);
    // The BCD field keeps four decimals, so 12.3456789 comes back rounded to 12.3457.
    QCOMPARE(back.FieldByName(QStringLiteral("N"))->AsFloat(), 12.3457);
    QCOMPARE(back.FieldByName(QStringLiteral("B"))->AsBoolean(), true);
    QCOMPARE(back.FieldByName(QStringLiteral("D"))->Value().toDate(), QDate(1999, 12, 31));
    QCOMPARE(back.FieldByName(QStringLiteral("T"))->Value().toTime(), QTime(7, 8, 9));
    QCOMPARE(back.FieldByName(QStringLiteral("DT"))->AsDateTime(), when);
    QCOMPARE(back.FieldByName(QStringLiteral("M"))->AsString(), QStringLiteral("ligne 1\nligne 2"));
    QCOMPARE(back.FieldByName(QStringLiteral("BL"))->AsBytes(), bytes);
    // The log came back: undoing the deletion restores the null-filled record.
    QVERIFY(back.UndoLastChange(true));
    QCOMPARE(back.RecordCount(), 2);
    QVERIFY(back.FieldByName(QStringLiteral("S"))->IsNull());
    QCOMPARE(back.FieldByName(QStringLiteral("I"))->AsInteger(), 2);
}

// Being readable XML is not enough: a file of another format is refused and the dataset stays
// closed. A missing file raises the same exception type, so callers have one case to handle.
void TestDataSet::loadRejectsForeignFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("x.Exp"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<?xml version=\"1.0\"?><DATAPACKET/>");
    // The file must be closed before loading, otherwise the text might still sit in the write
    // buffer.
    f.close();
    TClientDataSet ds;
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds.LoadFromFile(file));
    QVERIFY(!ds.Active());
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds.LoadFromFile(dir.filePath(QStringLiteral("absent"))));
}

// An aggregate can be kept as an object, whose value is asked for again later, or worked out once
// from an expression. All prices together give 1.5 + 2.0 + 1.2 + 2.5 + 1.2 = 8.4.
void TestDataSet::aggregates()
{
    auto ds = makeTable();
    TAggregate *total = ds->AddAggregate(QStringLiteral("TOTAL"), QStringLiteral("SUM(PRIX)"));
    QCOMPARE(total->Value().toDouble(), 8.4);
    QCOMPARE(ds->aggregateValue(QStringLiteral("COUNT(*)")).toInt(), 5);
    QCOMPARE(ds->aggregateValue(QStringLiteral("MAX(PRIX * 2)")).toDouble(), 5.0);
    ds->setFilter(QStringLiteral("CODE<3"));
    ds->setFiltered(true);
    // The total covers only the rows in view: with codes 1 and 2 left it is 1.5 + 2.0 = 3.5, and
    // the existing TAggregate follows without being created again.
    QCOMPARE(total->Value().toDouble(), 3.5);
    // A bare field name yields one value per row and not one for the table, so it is refused.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds->aggregateValue(QStringLiteral("PRIX")));
}

// Takes the table model through edits, deletion, filtering and closing. Its rows count from 0
// while RecNo counts from 1, so setCurrentRow(2) gives RecNo 3.
void TestDataSet::tableModel()
{
    auto ds = makeTable();
    TDataSource src;
    src.setDataSet(ds.get());
    TDataSetTableModel model;
    // The tester listens to the model's signals from the start and reports a breach of the model
    // rules as a test failure, so it is created before the model has any data.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setDataSource(&src);
    // Hidden fields take no column. With DT out of the way three columns remain, and column 2 is
    // PRIX.
    ds->FieldByName(QStringLiteral("DT"))->setVisible(false);
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(model.columnCount(), 3);
    ds->FieldByName(QStringLiteral("PRIX"))->setDisplayLabel(QStringLiteral("Prix"));
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Prix"));
    QCOMPARE(model.data(model.index(3, 1)).toString(), QStringLiteral("Chocolat"));
    QSignalSpy current(&model, &TDataSetTableModel::currentRowChanged);
    model.setCurrentRow(2);
    QCOMPARE(ds->RecNo(), 3);
    ds->Next();
    QCOMPARE(current.last().first().toInt(), 3);
    ds->Edit();
    ds->FieldByName(QStringLiteral("NOM"))->setAsString(QStringLiteral("Cacao"));
    // The model shows the text being edited, before any post.
    QCOMPARE(model.data(model.index(3, 1)).toString(), QStringLiteral("Cacao"));
    ds->Post();
    ds->Delete();
    QCOMPARE(model.rowCount(), 4);
    ds->setFilter(QStringLiteral("PRIX>=2"));
    ds->setFiltered(true);
    // Row 3, priced 2.5, has just been deleted, so only café crème at 2.0 passes the filter.
    QCOMPARE(model.rowCount(), 1);
    ds->Close();
    QCOMPARE(model.rowCount(), 0);
}

void TestDataSet::formats_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("float plain") << int(ftFloat) << "" << QVariant(2.5) << "2.5";
    QTest::newRow("float 0.00") << int(ftFloat) << "0.00" << QVariant(2.5) << "2.50";
    QTest::newRow("float grouping") << int(ftFloat) << "#,##0.00" << QVariant(1234567.891) << "1,234,567.89";
    // In binary 2.675 is slightly below its written value, and plain rounding would give 2.67. The
    // expected 2.68 requires rounding by the decimal digits. In the next row -1.25 goes to -1.3,
    // away from zero.
    QTest::newRow("float half up") << int(ftFloat) << "0.00" << QVariant(2.675) << "2.68";
    QTest::newRow("negative") << int(ftFloat) << "0.0" << QVariant(-1.25) << "-1.3";
    // Semicolons separate the formats for positive, negative and zero values. Zero takes the third
    // one, whose quotes mark literal text.
    QTest::newRow("sections") << int(ftFloat) << "0.00;(0.00);'-'" << QVariant(0.0) << "-";
    QTest::newRow("literal suffix") << int(ftFloat) << "0.00 'DA'" << QVariant(3.0) << "3.00 DA";
    QTest::newRow("integer format") << int(ftInteger) << "000" << QVariant(7) << "007";
    QTest::newRow("date") << int(ftDate) << "dd/mm/yyyy" << QVariant(QDate(2024, 3, 9)) << "09/03/2024";
    // Minutes are written nn because mm already stands for the month.
    QTest::newRow("datetime") << int(ftDateTime) << "dd/mm/yyyy hh:nn"
                              << QVariant(QDateTime(QDate(2024, 3, 9), QTime(8, 5))) << "09/03/2024 08:05";
    // With no format given, a time of exactly midnight is left out and only the date is shown.
    QTest::newRow("datetime midnight")
        << int(ftDateTime) << "" << QVariant(QDateTime(QDate(2024, 3, 9), QTime(0, 0))) << "09/03/2024";
}

// The field is added before CreateDataSet, and Append opens a record because values can only be
// set while editing or inserting.
void TestDataSet::formats()
{
    QFETCH(int, type);
    QFETCH(QString, format);
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    // The expected texts use a point for decimals and a comma for thousands. Fixing the default
    // locale keeps the result independent of the machine's settings.
    QLocale::setDefault(QLocale::c());
    TClientDataSet ds;
    TField *f = ds.AddField(QStringLiteral("F"), TFieldType(type));
    f->setDisplayFormat(format);
    ds.CreateDataSet();
    ds.Append();
    f->setValue(value);
    QCOMPARE(f->DisplayText(), expected);
    // OnGetText receives the text already formatted and may change it. The display flag tells the
    // shown text from the one for editing, so DisplayText must give "<2.50>" and not "[2.50]".
    f->OnGetText = [](TField *, QString &text, bool display) {
        text = (display ? "<" : "[") + text + (display ? ">" : "]");
    };
    QCOMPARE(f->DisplayText(), QStringLiteral("<") + expected + QStringLiteral(">"));
}

// Supplies main(), which creates the application object and runs the slots of TestDataSet. The moc
// output is included after it because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_MAIN(TestDataSet)
#include "tst_dataset.moc"
