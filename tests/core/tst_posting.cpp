// Posting and conflict handling: every post and deletion applied at once to a real folder,
// with the repairs, the merge of a concurrent change and the refusals in French.

#include "tst_posting_fixture.h"

class TestPosting : public QObject
{
    Q_OBJECT

private:
    // Writes a document as the other workstation. COMPLEMENT and the year are the same as in
    // appendBL(), so two documents given the same number through the two helpers really clash.
    static void addBL(PostingFixture &f, int code, int numero)
    {
        QVERIFY(f.otherExec(QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE) "
                                           "VALUES (%1, %2, 3, 0, '2024-05-02')")
                                .arg(code)
                                .arg(numero)));
    }
    // Fills a new record and leaves it being inserted, so the caller can still set a Tag or open a
    // transaction before Post().
    static void appendBL(TDataSet *d, int code, int numero)
    {
        d->Append();
        d->FieldByName(QStringLiteral("CODE"))->setValue(code);
        d->FieldByName(QStringLiteral("NUMERO"))->setValue(numero);
        d->FieldByName(QStringLiteral("COMPLEMENT"))->setValue(3);
        d->FieldByName(QStringLiteral("DETAIL"))->setValue(0);
        d->FieldByName(QStringLiteral("OPDATE"))->setValue(QDateTime(QDate(2024, 5, 3), QTime(0, 0)));
    }

private slots:
    void acceptedPostIsAppliedAndReRead()
    {
        PostingFixture f;
        TqoDataSet *bl = f.dataset(QStringLiteral("SELECT * FROM BL"), TDM::ppRandomKeys);
        appendBL(bl, 1000, 1);
        // Tag 1 is expected to be back at 0 after a successful post; the tests of refusals below
        // check the same reset when the post fails.
        bl->setTag(1);
        bl->Post();
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM BL WHERE CODE=1000 AND NUMERO=1")), 1);
        // Zero changes means the cache holds nothing still to be applied: the post went to the
        // database at once.
        QCOMPARE(bl->ChangeCount(), 0);
        // The fiscal year is set by the database's trigger: it shows because the record was re-read.
        QCOMPARE(bl->FieldByName(QStringLiteral("EXERCICE"))->AsInteger(), 2024);
        QCOMPARE(bl->Tag(), 0);
        QVERIFY(f.prompts.isEmpty());
    }

    // A number taken meanwhile is repaired with the next free one, without a word: numbers given
    // before, or given by other workstations after the document's transaction began (which that
    // transaction does not see: many tills numbering at once), the document taking the first
    // free number after its own rather than meeting them one by one; a free number further on
    // (a gap) stays free.
    void numberClashOnInsertTakesTheNextNumbers_data()
    {
        // The expected number follows from this count: with 2 given, 5 and 6 are taken and the
        // document gets 7; with 30, numbers 5 to 34 are taken and it gets 35.
        QTest::addColumn<int>("given");      // numbers 5 onwards given by the other workstation
        QTest::addColumn<bool>("meanwhile"); // after the document's transaction began
        QTest::newRow("two given before") << 2 << false;
        QTest::newRow("thirty given meanwhile") << 30 << true;
    }
    void numberClashOnInsertTakesTheNextNumbers()
    {
        QFETCH(int, given);
        QFETCH(bool, meanwhile);
        PostingFixture f;
        TqoDataSet *bl = f.dataset(QStringLiteral("SELECT * FROM BL"), TDM::ppRandomKeys);
        // Number 12 when two are given, 40 when thirty are. A repair that took the highest number
        // plus one would store 13 or 41 and fail, which is how the test proves that the gap is
        // used.
        addBL(f, 900, 5 + given + 5); // a number further on, after a gap
        std::unique_ptr<TActionTransaction> action;
        if (meanwhile) {
            // The read makes the transaction really begin before the loop adds its documents, so
            // that it cannot see them; it finds only the document with the number further on.
            // Moved below the loop, it would turn this case into the "given before" one.
            action = std::make_unique<TActionTransaction>(TDM::SQLConName);
            QCOMPARE(SelectValue(TDM::SQLConName, QStringLiteral("SELECT COUNT(*) FROM BL")).toInt(), 1);
        }
        for (int i = 0; i < given; ++i)
            addBL(f, 1 + i, 5 + i);
        // The document asks for number 5, the first of those already given, so the first attempt
        // is certain to clash.
        appendBL(bl, 1000, 5);
        bl->Post();
        // The insert belongs to the open action until it is committed, so the folder is read only
        // after this.
        if (action)
            action->Commit();
        QCOMPARE(f.value(QStringLiteral("SELECT NUMERO FROM BL WHERE CODE=1000")).toInt(), 5 + given);
        // The repaired number must also show on screen, or the operator would go on with a number
        // that belongs to another document.
        QCOMPARE(bl->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 5 + given);
        QVERIFY(f.prompts.isEmpty());
        QCOMPARE(StopApplyLoop, 0);
    }

    // The key of the new record is already in the list that was read. Both rows expect 2, so the
    // repair is not a plain increment: that would give 1 from 0 and -1 from -2.
    void keyClashInTheCacheIsPostedWithKeyTwo_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("0") << 0;
        QTest::newRow("-2") << -2;
    }
    void keyClashInTheCacheIsPostedWithKeyTwo()
    {
        QFETCH(int, key);
        PostingFixture f;
        // Inserted before the dataset is opened, so the clash is met in the cache and not first on
        // the server.
        QVERIFY(
            f.otherExec(QStringLiteral("INSERT INTO MP (CODE, MPAIEMENT) VALUES (%1, 'Virement')").arg(key)));
        TqoDataSet *mp = f.dataset(QStringLiteral("SELECT * FROM MP"), TDM::ppIncrementedKeys);
        mp->Append();
        mp->FieldByName(QStringLiteral("CODE"))->setValue(key);
        mp->FieldByName(QStringLiteral("MPAIEMENT"))->setValue(QStringLiteral("Chèque"));
        mp->Post();
        QCOMPARE(f.value(QStringLiteral("SELECT MPAIEMENT FROM MP WHERE CODE=2")).toString(),
                 QStringLiteral("Chèque"));
        QCOMPARE(mp->FieldByName(QStringLiteral("CODE"))->AsInteger(), 2);
    }

    // A line's key is its document and its own number: a clash raises the number, and the
    // line stays on its document, in the cache and on the server alike.
    void lineKeyClashRaisesTheLineNumber_data()
    {
        QTest::addColumn<bool>("onServer");
        QTest::newRow("in the cache") << false;
        QTest::newRow("on the server") << true;
    }
    void lineKeyClashRaisesTheLineNumber()
    {
        QFETCH(bool, onServer);
        PostingFixture f;
        addBL(f, 500, 1);
        // Document 501 gives a wrong repair somewhere to land: if BL were raised in place of
        // NAUTO, the line would be accepted on 501 and the checks below would catch it.
        addBL(f, 501, 2);
        QVERIFY(f.otherExec(QStringLiteral(
            "INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, PUHT) VALUES (500, 1, 1, 0, 1, 0)")));
        TqoDataSet *lines =
            f.dataset(QStringLiteral("SELECT * FROM DETAILBL WHERE BL=500"), TDM::ppIncrementedKeys);
        // A condition the test depends on: with BL as the first field, a repair that simply raised
        // the first column would move the line to another document.
        QCOMPARE(lines->Fields().first()->FieldName(), QStringLiteral("BL"));
        if (onServer)
            QVERIFY(f.otherExec(QStringLiteral(
                "INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, PUHT) VALUES (500, 2, 2, 0, 1, 0)")));
        lines->Append();
        lines->FieldByName(QStringLiteral("BL"))->setValue(500);
        lines->FieldByName(QStringLiteral("NAUTO"))->setValue(onServer ? 2 : 1);
        lines->FieldByName(QStringLiteral("ITEM"))->setValue(3);
        lines->FieldByName(QStringLiteral("PRODUIT"))->setValue(0);
        lines->Post();
        QCOMPARE(lines->FieldByName(QStringLiteral("BL"))->AsInteger(), 500);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL<>500 AND NAUTO<>2147483647")),
                 0);
        // count() serves here to read a whole number, the line number that was given, and not to
        // count lines.
        QCOMPARE(f.count(QStringLiteral("SELECT NAUTO FROM DETAILBL WHERE BL=500 AND ITEM=3")),
                 onServer ? 3 : 2);
        // Names the field the repair works on, so a failure here tells a wrong choice of field
        // from a wrong next number.
        QCOMPARE(RepairKeyField(lines)->FieldName(), QStringLiteral("NAUTO"));
    }

    void keyClashOnTheServerTakesTheNextKey()
    {
        PostingFixture f;
        TqoDataSet *mp = f.dataset(QStringLiteral("SELECT * FROM MP"), TDM::ppIncrementedKeys);
        // Another workstation takes key 2 after this one read the list.
        QVERIFY(f.otherExec(QStringLiteral("INSERT INTO MP (CODE, MPAIEMENT) VALUES (2, 'Virement')")));
        // The list read earlier does not hold the other workstation's key 2, so the clash appears
        // only when the database refuses the insert. The repair then moves 2 to 3.
        mp->Append();
        mp->FieldByName(QStringLiteral("CODE"))->setValue(2);
        mp->FieldByName(QStringLiteral("MPAIEMENT"))->setValue(QStringLiteral("Chèque"));
        mp->Post();
        QCOMPARE(f.value(QStringLiteral("SELECT MPAIEMENT FROM MP WHERE CODE=3")).toString(),
                 QStringLiteral("Chèque"));
    }

    // Each row gives the answer typed at the prompt, the number left in the folder, the number
    // left on screen and the text raised. "1" is refused although neither document of the test has
    // that number, and " 57 " shows that blanks around an accepted number are ignored.
    void numberPromptOnAModifiedDocument_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("raised");
        const QString refused = QStringLiteral("Numéro en double, impossible de continuer");
        // Refused, the number typed stays on screen, still to be saved.
        QTest::newRow("1") << "1" << 6 << 5 << refused;
        QTest::newRow("0") << "0" << 6 << 5 << refused;
        QTest::newRow("letters") << "5a" << 6 << 5 << refused;
        QTest::newRow("annuler") << "<annuler>" << 6 << 5 << refused;
        QTest::newRow("57") << " 57 " << 57 << 57 << "<none>";
    }
    // Changing document 2 from number 6 to 5 clashes with document 1. Unlike a new document, which
    // is renumbered without a word, an existing one has its operator asked for another number.
    void numberPromptOnAModifiedDocument()
    {
        QFETCH(QString, answer);
        QFETCH(int, stored);
        QFETCH(int, shown);
        QFETCH(QString, raised);
        PostingFixture f;
        addBL(f, 1, 5);
        addBL(f, 2, 6);
        TqoDataSet *bl = f.dataset(QStringLiteral("SELECT * FROM BL"), TDM::ppRandomKeys);
        QVERIFY(bl->Locate(QStringLiteral("CODE"), 2));
        bl->Edit();
        bl->FieldByName(QStringLiteral("NUMERO"))->setValue(5);
        // The prompt opens inside Post(), so its answer has to be queued beforehand.
        f.answers << answer;
        QCOMPARE(raisedText([&] { bl->Post(); }), raised);
        // Exactly one prompt: a refused answer ends the post and is not asked for again.
        QCOMPARE(f.prompts,
                 QStringList{QStringLiteral("Référence en double\rLe n° que vous avez introduit existe déjà, "
                                            "Veuillez introduire un autre numéro")});
        QCOMPARE(f.value(QStringLiteral("SELECT NUMERO FROM BL WHERE CODE=2")).toInt(), stored);
        QCOMPARE(bl->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), shown);
        // When the stored and shown numbers agree, the change was saved and the record is at rest.
        // When they differ (6 in the folder, 5 on screen), it must still be in edit so that the
        // operator can correct it.
        QCOMPARE(bl->State(), stored == shown ? dsBrowse : dsEdit);
        // The repair of a number must leave the document's key alone, or the lines attached to it
        // would lose their document.
        QCOMPARE(bl->FieldByName(QStringLiteral("CODE"))->AsInteger(), 2);
        QCOMPARE(bl->ChangeCount(), 0);
        QCOMPARE(StopApplyLoop, 0);
        QVERIFY(PendingMessage.isEmpty());
    }

    // A line refused by the stock trigger: the French text of its code, and the line still being
    // inserted as it was typed, whatever the dataset's Tag (Tag 1 back to 0); the cache keeps
    // no change of it. Given up, nothing is left.
    void translatedRefusalAndTags_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<int>("tagAfter");
        QTest::newRow("tag 0") << 0 << 0;
        QTest::newRow("tag 1") << 1 << 0;
        QTest::newRow("tag 2") << 2 << 2;
    }
    // One refusal, run with three Tags. Only Tag 1 is reset; Tag 2 must come out of the failed
    // post unchanged.
    void translatedRefusalAndTags()
    {
        QFETCH(int, tag);
        QFETCH(int, tagAfter);
        // The fixture starts with NEGATIFS set to 1, the setting under which the line below is
        // refused.
        PostingFixture f(QStringLiteral("NEGATIFS"), QStringLiteral("1"));
        QVERIFY(f.otherExec(
            QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (10, 'P10', 'Café', 1)")));
        addBL(f, 100, 1);
        TqoDataSet *lines_ =
            f.dataset(QStringLiteral("SELECT * FROM DETAILBL WHERE BL=100"), TDM::ppIncrementedKeys);
        lines_->setTag(tag);
        lines_->Append();
        lines_->FieldByName(QStringLiteral("BL"))->setValue(100);
        lines_->FieldByName(QStringLiteral("NAUTO"))->setValue(1);
        lines_->FieldByName(QStringLiteral("ITEM"))->setValue(1);
        lines_->FieldByName(QStringLiteral("PRODUIT"))->setValue(10);
        // Product 10 has just been created and has no stock, so taking 5 out of it would leave a
        // negative quantity.
        lines_->FieldByName(QStringLiteral("QTE"))->setValue(5);
        lines_->FieldByName(QStringLiteral("MQX"))->setValue(1);
        QCOMPARE(raisedText([&] { lines_->Post(); }),
                 QStringLiteral("Stock négatif.\rImpossible de continuer"));
        // Back in insert with the typed values, so the operator can lower the quantity and post
        // again without entering the whole line anew.
        QCOMPARE(lines_->State(), dsInsert);
        QCOMPARE(lines_->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(), 10);
        QCOMPARE(lines_->FieldByName(QStringLiteral("QTE"))->AsFloat(), 5.0);
        QCOMPARE(lines_->ChangeCount(), 0);
        QCOMPARE(lines_->Tag(), tagAfter);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=100")), 0);
        QVERIFY(PendingMessage.isEmpty());
        // Giving up has to remove the line entirely. Document 100 had no line before, hence an
        // empty dataset.
        lines_->Cancel();
        QCOMPARE(lines_->RecordCount(), 0);
    }

    void refusedDeletionComesBackWithAMessage()
    {
        PostingFixture f;
        TqoDataSet *rooms = f.dataset(QStringLiteral("SELECT * FROM SALLES"), TDM::ppRandomKeys);
        // Counted before the deletion: the record leaves the dataset first and has to be put back
        // when the database refuses, neither missing nor twice.
        const int before = rooms->RecordCount();
        QVERIFY(rooms->Locate(QStringLiteral("CODE"), 1));
        // The database refuses to delete its own room 1 without naming a code.
        QCOMPARE(raisedText([&] { rooms->Delete(); }), DeleteRefusedText());
        QCOMPARE(rooms->RecordCount(), before);
        QVERIFY(rooms->Locate(QStringLiteral("CODE"), 1));
        // No deletion may stay pending in the cache, or a later post would send it again.
        QCOMPARE(rooms->ChangeCount(), 0);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM SALLES WHERE CODE=1")), 1);
    }

    // Here the trigger does give a reason, so its own sentence replaces the general text of the
    // previous test. The product is used by a line of document 100, which is what makes its
    // deletion refused.
    void refusedDeletionWithACodeShowsItsText()
    {
        PostingFixture f;
        QVERIFY(f.otherExec(
            QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (10, 'P10', 'Café', 1)")));
        addBL(f, 100, 1);
        QVERIFY(f.otherExec(QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, MQX, PUHT) "
                                           "VALUES (100, 1, 1, 10, 2, 1, 10)")));
        TqoDataSet *products = f.dataset(QStringLiteral("SELECT * FROM PRODUITS"), TDM::ppMasterData);
        QVERIFY(products->Locate(QStringLiteral("CODE"), 10));
        const QString text = raisedText([&] { products->Delete(); });
        // The trigger's own sentence, without the engine's number, name and place.
        QVERIFY2(text.startsWith(
                     QStringLiteral("Suppression non autorisée.\rCe produit figure dans des documents")),
                 qPrintable(text));
        // The engine wraps the sentence in its own words and the trigger's name; neither may reach
        // the operator.
        QVERIFY2(!text.contains(QStringLiteral("exception")) && !text.contains(QStringLiteral("PRODUITS_BD")),
                 qPrintable(text));
        QVERIFY(text.endsWith(QStringLiteral("\rImpossible de continuer")));
        QVERIFY(products->Locate(QStringLiteral("CODE"), 10));
    }

    // Both workstations change the same record but different fields: the colour there, the label
    // and the text colour here. The save must keep all three changes, not write back the old
    // colour that was read at the start.
    void concurrentModificationIsMerged()
    {
        PostingFixture f;
        QVERIFY(f.otherExec(QStringLiteral("INSERT INTO SALLES (CODE, LIBELLE, COLOR, TEXTCOLOR, LINE) "
                                           "VALUES (5, 'Terrasse', 1, 1, 1)")));
        TqoDataSet *rooms = f.dataset(QStringLiteral("SELECT * FROM SALLES"), TDM::ppRandomKeys);
        QVERIFY(rooms->Locate(QStringLiteral("CODE"), 5));
        // Has to come after the dataset was read and before Post(): the record in hand still shows
        // colour 1 while the folder already holds 99.
        QVERIFY(f.otherExec(QStringLiteral("UPDATE SALLES SET COLOR=99 WHERE CODE=5")));
        rooms->Edit();
        rooms->FieldByName(QStringLiteral("LIBELLE"))->setValue(QStringLiteral("Jardin"));
        rooms->FieldByName(QStringLiteral("TEXTCOLOR"))->setValue(7);
        rooms->Post();
        QCOMPARE(f.value(QStringLiteral("SELECT LIBELLE FROM SALLES WHERE CODE=5")).toString(),
                 QStringLiteral("Jardin"));
        QCOMPARE(f.value(QStringLiteral("SELECT TEXTCOLOR FROM SALLES WHERE CODE=5")).toInt(), 7);
        QCOMPARE(f.value(QStringLiteral("SELECT COLOR FROM SALLES WHERE CODE=5")).toInt(), 99);
        // The merged record is shown as well as stored, so a field the operator did not touch
        // changes on screen to the other workstation's value.
        QCOMPARE(rooms->FieldByName(QStringLiteral("COLOR"))->AsInteger(), 99);
        QCOMPARE(rooms->FieldByName(QStringLiteral("LIBELLE"))->AsString(), QStringLiteral("Jardin"));
        QCOMPARE(rooms->ChangeCount(), 0);
        QCOMPARE(StopApplyLoop, 0);
    }

    // A value changed on another workstation since the record was read, then changed here too: the
    // save is refused in French, the record read again shows the other workstation's value, and
    // the folder keeps it, whatever the dataset's profile. Changed here to what the other
    // workstation wrote, nothing is lost: it is saved without a word. A memo (a note, a
    // description) is held to the same rule, though the other workstation changed nothing else.
    void sameValueChangedMeanwhileIsNotWrittenOver_data()
    {
        // The profile travels as an int, which QTest columns take without registering the type,
        // and is cast back when the dataset is opened.
        QTest::addColumn<int>("profile");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::newRow("master data") << int(TDM::ppMasterData) << "SALLES"
                                     << "Jardin" << true;
        QTest::newRow("random keys") << int(TDM::ppRandomKeys) << "SALLES"
                                     << "Jardin" << true;
        QTest::newRow("incremented keys") << int(TDM::ppIncrementedKeys) << "SALLES"
                                          << "Jardin" << true;
        QTest::newRow("plain tables") << int(TDM::ppPlainTables) << "SALLES"
                                      << "Jardin" << true;
        // Both sides wrote "Patio", so there is no conflict on the label. The row still differs in
        // COLOR and has to be merged, which is why the expected colour is 99 here too.
        QTest::newRow("the same value typed") << int(TDM::ppRandomKeys) << "SALLES"
                                              << "Patio" << false;
        // The other workstation changes only the memo in this table. If memos were left out of the
        // comparison, the change would go unnoticed and be written over.
        QTest::newRow("a memo") << int(TDM::ppMasterData) << "GROUPES"
                                << "Jardin" << true;
        QTest::newRow("a memo, the same text typed") << int(TDM::ppMasterData) << "GROUPES"
                                                     << "Patio" << false;
    }
    // One body for both tables: the shape gives the statements and the columns, the data row gives
    // the profile, the text typed and whether the save must be refused.
    void sameValueChangedMeanwhileIsNotWrittenOver()
    {
        QFETCH(int, profile);
        QFETCH(QString, table);
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        struct Shape {
            const char *insert, *meanwhile, *text, *mine, *theirs;
        };
        // The value both change (text), one changed here only (mine), one changed there only
        // (theirs, none where the memo alone was changed).
        const Shape shape =
            table == QLatin1String("SALLES")
                ? Shape{"INSERT INTO SALLES (CODE, LIBELLE, COLOR, TEXTCOLOR, LINE) VALUES (5, 'Terrasse', "
                        "1, 1, 1)",
                        "UPDATE SALLES SET LIBELLE='Patio', COLOR=99 WHERE CODE=5", "LIBELLE", "TEXTCOLOR",
                        "COLOR"}
                : Shape{"INSERT INTO GROUPES (CODE, PRINCIPAL, INFOS, DECOUPAGE) VALUES (5, 'G5', "
                        "'Terrasse', 1)",
                        "UPDATE GROUPES SET INFOS='Patio' WHERE CODE=5", "INFOS", "DECOUPAGE", nullptr};
        PostingFixture f;
        // Reads one column of record 5 from the folder. The column and table names are put into
        // the text because SQL does not allow names as bound parameters.
        const auto stored = [&](const char *Column) {
            return f.value(
                QStringLiteral("SELECT %1 FROM %2 WHERE CODE=5").arg(QLatin1String(Column), table));
        };
        QVERIFY(f.otherExec(QLatin1String(shape.insert)));
        TqoDataSet *rows =
            f.dataset(QStringLiteral("SELECT * FROM %1").arg(table), TDM::TPostingProfile(profile));
        QVERIFY(rows->Locate(QStringLiteral("CODE"), 5));
        QVERIFY(f.otherExec(QLatin1String(shape.meanwhile)));
        rows->Edit();
        rows->FieldByName(QLatin1String(shape.text))->setValue(typed);
        // A change nobody else contests. On a refusal it must be dropped with the rest, going back
        // from 7 to 1; otherwise it must be saved.
        rows->FieldByName(QLatin1String(shape.mine))->setValue(7);
        const QString text = raisedText([&] { rows->Post(); });
        if (refused) {
            QVERIFY2(text.contains(QStringLiteral("modifié sur un autre poste")), qPrintable(text));
            // At rest, not in edit: the record was read again, so the operator sees the other
            // workstation's value and has to start the change anew. The refusals of a number or a
            // label leave the record in edit instead.
            QCOMPARE(rows->State(), dsBrowse);
            QCOMPARE(rows->ChangeCount(), 0);
            QCOMPARE(stored(shape.mine).toInt(), 1);
            QCOMPARE(rows->FieldByName(QLatin1String(shape.mine))->AsInteger(), 1);
        } else {
            QCOMPARE(text, QStringLiteral("<none>"));
            QCOMPARE(stored(shape.mine).toInt(), 7);
        }
        // "Patio" is expected in both outcomes: either the other workstation's text was kept or
        // the same text was typed here.
        QCOMPARE(stored(shape.text).toString(), QStringLiteral("Patio"));
        QCOMPARE(rows->FieldByName(QLatin1String(shape.text))->AsString(), QStringLiteral("Patio"));
        if (shape.theirs)
            QCOMPARE(rows->FieldByName(QLatin1String(shape.theirs))->AsInteger(), 99);
        QCOMPARE(StopApplyLoop, 0);
    }

    void mergedFieldThatCannotBeAssignedIsCleared()
    {
        PostingFixture f;
        QVERIFY(f.otherExec(
            QStringLiteral("INSERT INTO SALLES (CODE, LIBELLE, COLOR, LINE) VALUES (5, 'Terrasse', 1, 1)")));
        TqoDataSet *rooms = f.dataset(QStringLiteral("SELECT * FROM SALLES"), TDM::ppRandomKeys);
        // Captured by reference, so the validation can be switched on later without being set
        // again.
        bool refuseThree = false;
        rooms->FieldByName(QStringLiteral("LINE"))->OnValidate = [&](TField *field) {
            if (refuseThree && field->AsInteger() == 3)
                throw Exception(QStringLiteral("Ligne refusée"));
        };
        QVERIFY(rooms->Locate(QStringLiteral("CODE"), 5));
        QVERIFY(f.otherExec(QStringLiteral("UPDATE SALLES SET COLOR=99 WHERE CODE=5")));
        rooms->Edit();
        rooms->FieldByName(QStringLiteral("LINE"))->setValue(3);
        rooms->FieldByName(QStringLiteral("LIBELLE"))->setValue(QStringLiteral("Jardin"));
        // Off while the operator types 3, so that the value is accepted; on before Post(), so that
        // the merge is refused when it assigns 3 to the field again.
        refuseThree = true;
        // Called without raisedText(): the refusal of one field must not escape from the merge.
        // LINE is emptied, the label typed here is kept, and the colour set elsewhere stays 99.
        rooms->Post();
        QVERIFY(f.value(QStringLiteral("SELECT LINE FROM SALLES WHERE CODE=5")).isNull());
        QCOMPARE(f.value(QStringLiteral("SELECT LIBELLE FROM SALLES WHERE CODE=5")).toString(),
                 QStringLiteral("Jardin"));
        QCOMPARE(f.value(QStringLiteral("SELECT COLOR FROM SALLES WHERE CODE=5")).toInt(), 99);
    }

    // A merge needs a record to merge into. When it is gone, the change is given up with its own
    // message and the record also leaves the list, so it cannot be edited again.
    void modificationOfARecordDeletedMeanwhileSaysSo()
    {
        PostingFixture f;
        QVERIFY(f.otherExec(QStringLiteral("INSERT INTO SALLES (CODE, LIBELLE) VALUES (5, 'Terrasse')")));
        TqoDataSet *rooms = f.dataset(QStringLiteral("SELECT * FROM SALLES"), TDM::ppRandomKeys);
        QVERIFY(rooms->Locate(QStringLiteral("CODE"), 5));
        QVERIFY(f.otherExec(QStringLiteral("DELETE FROM SALLES WHERE CODE=5")));
        rooms->Edit();
        rooms->FieldByName(QStringLiteral("LIBELLE"))->setValue(QStringLiteral("Jardin"));
        QVERIFY(raisedText([&] { rooms->Post(); }).startsWith(QStringLiteral("Enregistrement introuvable")));
        QCOMPARE(rooms->ChangeCount(), 0);
        QVERIFY(!rooms->Locate(QStringLiteral("CODE"), 5));
    }

    // With this profile a row that already exists is dropped by a silent abort. The existing price
    // of 5 is kept and the 7 typed here is lost, without a message.
    void duplicateIsSkippedAndTheWorkGoesOn()
    {
        PostingFixture f;
        QVERIFY(f.otherExec(
            QStringLiteral("INSERT INTO PRIXCLIENTS (PRODUIT, CLIENT, PRIXHT) VALUES (10, 20, 5)")));
        TqoDataSet *prices = f.dataset(QStringLiteral("SELECT * FROM PRIXCLIENTS"), TDM::ppDuplicatesSkipped);
        const int before = prices->RecordCount();
        prices->Append();
        prices->FieldByName(QStringLiteral("PRODUIT"))->setValue(10);
        prices->FieldByName(QStringLiteral("CLIENT"))->setValue(20);
        prices->FieldByName(QStringLiteral("PRIXHT"))->setValue(7);
        QCOMPARE(raisedText([&] { prices->Post(); }), QStringLiteral("<abort>"));
        // At rest, not in insert: the rejected row is gone from the dataset. Without that, the
        // next Append() would start on top of an unfinished record.
        QCOMPARE(prices->State(), dsBrowse);
        QCOMPARE(prices->RecordCount(), before);
        // A second row with another product proves that the abort left nothing behind that blocks
        // the next post.
        prices->Append();
        prices->FieldByName(QStringLiteral("PRODUIT"))->setValue(11);
        prices->FieldByName(QStringLiteral("CLIENT"))->setValue(20);
        prices->FieldByName(QStringLiteral("PRIXHT"))->setValue(3);
        prices->Post();
        QCOMPARE(f.value(QStringLiteral("SELECT PRIXHT FROM PRIXCLIENTS WHERE PRODUIT=10 AND CLIENT=20"))
                     .toDouble(),
                 5.0);
        QCOMPARE(f.value(QStringLiteral("SELECT PRIXHT FROM PRIXCLIENTS WHERE PRODUIT=11 AND CLIENT=20"))
                     .toDouble(),
                 3.0);
        QVERIFY(f.messages.isEmpty());
    }

    // Refusals that no repair can cure end in French instead of being repaired for ever.
    void insertionRefusedWhateverItsKeyGivesUp()
    {
        PostingFixture f;
        QVERIFY(f.otherExec(QStringLiteral("INSERT INTO SALLES (CODE, LIBELLE) VALUES (5, 'Terrasse')")));
        // Incremented keys know no label constraint: each repair only moves the key.
        TqoDataSet *rooms = f.dataset(QStringLiteral("SELECT * FROM SALLES"), TDM::ppIncrementedKeys);
        const int before = rooms->RecordCount();
        rooms->Append();
        rooms->FieldByName(QStringLiteral("CODE"))->setValue(50);
        rooms->FieldByName(QStringLiteral("LIBELLE"))->setValue(QStringLiteral("Terrasse"));
        const QString text = raisedText([&] { rooms->Post(); });
        QVERIFY2(text.startsWith(QStringLiteral("Enregistrement impossible")), qPrintable(text));
        // The constraint's name is kept in the message, as it is what tells which value is
        // refused.
        QVERIFY(text.contains(QStringLiteral("U_SALLES")));
        QCOMPARE(rooms->State(), dsInsert);
        QCOMPARE(rooms->FieldByName(QStringLiteral("LIBELLE"))->AsString(), QStringLiteral("Terrasse"));
        rooms->Cancel();
        QCOMPARE(rooms->RecordCount(), before);
        QCOMPARE(rooms->ChangeCount(), 0);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM SALLES WHERE LIBELLE='Terrasse'")), 1);
        QCOMPARE(StopApplyLoop, 0);
    }

    // The label typed for room 6 already belongs to room 5. Nobody changed room 6 meanwhile, so
    // merging cannot help: the same update would be refused each time, and the attempts have to
    // stop.
    void modificationMergedAgainAndAgainGivesUp()
    {
        PostingFixture f;
        QVERIFY(f.otherExec(QStringLiteral("INSERT INTO SALLES (CODE, LIBELLE) VALUES (5, 'Terrasse')")));
        QVERIFY(f.otherExec(QStringLiteral("INSERT INTO SALLES (CODE, LIBELLE) VALUES (6, 'Jardin')")));
        TqoDataSet *rooms = f.dataset(QStringLiteral("SELECT * FROM SALLES"), TDM::ppPlainTables);
        QVERIFY(rooms->Locate(QStringLiteral("CODE"), 6));
        rooms->Edit();
        rooms->FieldByName(QStringLiteral("LIBELLE"))->setValue(QStringLiteral("Terrasse"));
        QVERIFY(raisedText([&] { rooms->Post(); }).startsWith(QStringLiteral("Enregistrement impossible")));
        QCOMPARE(f.value(QStringLiteral("SELECT LIBELLE FROM SALLES WHERE CODE=6")).toString(),
                 QStringLiteral("Jardin"));
        // Still being edited, as typed; given up, the record reads as the database holds it.
        QCOMPARE(rooms->State(), dsEdit);
        // Still positioned on room 6: failed attempts must not leave the operator editing another
        // record.
        QCOMPARE(rooms->FieldByName(QStringLiteral("CODE"))->AsInteger(), 6);
        QCOMPARE(rooms->FieldByName(QStringLiteral("LIBELLE"))->AsString(), QStringLiteral("Terrasse"));
        rooms->Cancel();
        QCOMPARE(rooms->FieldByName(QStringLiteral("CODE"))->AsInteger(), 6);
        QCOMPARE(rooms->FieldByName(QStringLiteral("LIBELLE"))->AsString(), QStringLiteral("Jardin"));
        QCOMPARE(rooms->ChangeCount(), 0);
        QCOMPARE(StopApplyLoop, 0);
    }

    // The label clashes as in the test of incremented keys, but with the plain tables profile. The
    // key stays 60 as typed, where a key repair would have moved it.
    void insertionThatNeverReachedTheDatabaseSaysSo()
    {
        PostingFixture f;
        QVERIFY(f.otherExec(QStringLiteral("INSERT INTO SALLES (CODE, LIBELLE) VALUES (5, 'Terrasse')")));
        TqoDataSet *rooms = f.dataset(QStringLiteral("SELECT * FROM SALLES"), TDM::ppPlainTables);
        const int before = rooms->RecordCount();
        rooms->Append();
        rooms->FieldByName(QStringLiteral("CODE"))->setValue(60);
        rooms->FieldByName(QStringLiteral("LIBELLE"))->setValue(QStringLiteral("Terrasse"));
        QVERIFY(raisedText([&] { rooms->Post(); }).startsWith(QStringLiteral("Enregistrement impossible")));
        QCOMPARE(rooms->State(), dsInsert);
        QCOMPARE(rooms->FieldByName(QStringLiteral("CODE"))->AsInteger(), 60);
        // The record still being inserted is not counted, so the number of records is the one read
        // at the start.
        QCOMPARE(rooms->RecordCount(), before);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM SALLES WHERE CODE=60")), 0);
    }

    // A line whose insertion moves a stock row that another workstation changed since the
    // operator's action began: the write is tried again in a new transaction and lands; one
    // that meets a change at every try, or whose action already wrote something, is refused in
    // French and nothing of the action is stored.
    void lockConflictRetriedThenRefused_data()
    {
        QTest::addColumn<QString>("conflict"); // once, always, afterAWrite
        QTest::addColumn<bool>("stored");
        QTest::newRow("changed once since the action began") << "once" << true;
        QTest::newRow("changed again at every try") << "always" << false;
        QTest::newRow("the action wrote something before") << "afterAWrite" << false;
    }
    // Three situations around one stock update. "once" can be cured by starting again, "always"
    // meets a new change at each try, and "afterAWrite" cannot start again because a new
    // transaction would lose the room already renamed in this one.
    void lockConflictRetriedThenRefused()
    {
        QFETCH(QString, conflict);
        QFETCH(bool, stored);
        PostingFixture f;
        // Tables of the test's own, so that its trigger alone decides when a stock row is changed.
        // They are created before the datasets are opened on them.
        QVERIFY(f.otherExec(QStringLiteral(
            "CREATE TABLE T_STOCK (CODE INTEGER NOT NULL PRIMARY KEY, QTE DOUBLE PRECISION)")));
        QVERIFY(f.otherExec(
            QStringLiteral("CREATE TABLE T_LINES (ID INTEGER NOT NULL PRIMARY KEY, PRODUIT INTEGER, "
                           "QTE DOUBLE PRECISION)")));
        // Product 2 is changed by a transaction of its own at every line, as by a workstation
        // that never stops selling it.
        QVERIFY(f.otherExec(
            QStringLiteral("CREATE TRIGGER T_LINES_STOCK FOR T_LINES AFTER INSERT AS BEGIN "
                           "IF (NEW.PRODUIT = 2) THEN IN AUTONOMOUS TRANSACTION DO "
                           "UPDATE T_STOCK SET QTE = QTE + 1 WHERE CODE = 2; "
                           "UPDATE T_STOCK SET QTE = QTE - NEW.QTE WHERE CODE = NEW.PRODUIT; END")));
        QVERIFY(f.otherExec(QStringLiteral("INSERT INTO T_STOCK VALUES (1, 100)")));
        QVERIFY(f.otherExec(QStringLiteral("INSERT INTO T_STOCK VALUES (2, 100)")));
        QVERIFY(f.otherExec(QStringLiteral("INSERT INTO SALLES (CODE, LIBELLE) VALUES (5, 'Terrasse')")));
        TqoDataSet *lines = f.dataset(QStringLiteral("SELECT * FROM T_LINES"), TDM::ppIncrementedKeys);
        TqoDataSet *rooms = f.dataset(QStringLiteral("SELECT * FROM SALLES"), TDM::ppRandomKeys);
        // Product 2 sets off the autonomous update in the trigger, which commits a change just
        // before the line's own update of the same row. Product 1 is changed only once, by the
        // sale made below.
        const int product = conflict == QLatin1String("always") ? 2 : 1;
        // The operator's action, as a frame runs it: a refusal leaves its scope.
        const QString raised = raisedText([&] {
            // Declared inside the lambda, so a refusal destroys the action on its way out to
            // raisedText(). The checks that follow then read the folder without its writes.
            TActionTransaction action(TDM::SQLConName);
            if (conflict == QLatin1String("afterAWrite")) {
                QVERIFY(rooms->Locate(QStringLiteral("CODE"), 5));
                rooms->Edit();
                rooms->FieldByName(QStringLiteral("LIBELLE"))->setValue(QStringLiteral("Jardin"));
                rooms->Post();
            }
            // Another workstation sells product 1 meanwhile.
            QVERIFY(f.otherExec(QStringLiteral("UPDATE T_STOCK SET QTE = QTE - 5 WHERE CODE = 1")));
            lines->Append();
            lines->FieldByName(QStringLiteral("ID"))->setValue(1);
            lines->FieldByName(QStringLiteral("PRODUIT"))->setValue(product);
            lines->FieldByName(QStringLiteral("QTE"))->setValue(3);
            lines->Post();
            // Kept inside the lambda so that a refusal at commit is caught as text like a refusal
            // at Post().
            CommitAction(action);
        });
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM T_LINES")), stored ? 1 : 0);
        if (stored) {
            QCOMPARE(raised, QStringLiteral("<none>"));
            // 100 - 5 sold by the other workstation - 3 on this line = 92. A result of 97 would
            // mean the other sale was written over, and 89 that the line was taken off twice by
            // the retry.
            QCOMPARE(f.value(QStringLiteral("SELECT QTE FROM T_STOCK WHERE CODE=1")).toDouble(), 92.0);
            QCOMPARE(lines->ChangeCount(), 0);
            QCOMPARE(lines->RecordCount(), 1);
        } else {
            QVERIFY2(
                raised.contains(QStringLiteral("Un autre poste enregistre en ce moment les mêmes données")),
                qPrintable(raised));
            // The engine's own wording, in any case of letters, must not reach the operator beside
            // the French sentence.
            for (const char *w : {"deadlock", "conflict", "concurrent"})
                QVERIFY2(!raised.contains(QLatin1String(w), Qt::CaseInsensitive), qPrintable(raised));
            // The line is not shown as saved; the stock only moved by the other's sale.
            QCOMPARE(lines->RecordCount(), 0);
            QCOMPARE(f.value(QStringLiteral("SELECT QTE FROM T_STOCK WHERE CODE=1")).toDouble(), 95.0);
            // What the action wrote before went with it.
            QCOMPARE(f.value(QStringLiteral("SELECT LIBELLE FROM SALLES WHERE CODE=5")).toString(),
                     QStringLiteral("Terrasse"));
        }
        // The refusal comes as a single raised text, and a successful retry says nothing: no
        // message box in either case.
        QVERIFY2(f.messages.isEmpty(), qPrintable(f.messages.join(u'|')));
        QCOMPARE(StopApplyLoop, 0);
        QVERIFY(PendingMessage.isEmpty());
    }

    // Both calls are made without raisedText(), so an exception leaving RefreshRecordSafe() would
    // fail the test at once. The first finds the record and updates it in place; the second finds
    // it deleted and has to drop it from the list.
    void refreshRecordSafeNeverRaises()
    {
        PostingFixture f;
        QVERIFY(f.otherExec(QStringLiteral("INSERT INTO SALLES (CODE, LIBELLE) VALUES (5, 'Terrasse')")));
        TqoDataSet *rooms = f.dataset(QStringLiteral("SELECT * FROM SALLES"), TDM::ppRandomKeys);
        QVERIFY(rooms->Locate(QStringLiteral("CODE"), 5));
        QVERIFY(f.otherExec(QStringLiteral("UPDATE SALLES SET LIBELLE='Jardin' WHERE CODE=5")));
        RefreshRecordSafe(rooms);
        QCOMPARE(rooms->FieldByName(QStringLiteral("LIBELLE"))->AsString(), QStringLiteral("Jardin"));
        // Gone on the server: the whole list is read again.
        QVERIFY(f.otherExec(QStringLiteral("DELETE FROM SALLES WHERE CODE=5")));
        RefreshRecordSafe(rooms);
        QVERIFY(!rooms->Locate(QStringLiteral("CODE"), 5));
    }
};

QTEST_MAIN(TestPosting)
#include "tst_posting.moc"
