// Translation of the database's refusals: real server texts of the template's own exceptions,
// triggers and constraints, and the prompts that repair duplicate codes and labels.

#include "tst_posting_fixture.h"

#include "core/services/PostingAnswers.h"
#include "core/services/Service.h"
#include "platform/Guard.h"

#include <QHash>

namespace
{

// Code of each exception of the template and the French text it gives.
const QList<QPair<QString, QString>> &exceptionTexts()
{
    // The codes are written without the "E_" that begins the exception's name in the database, and
    // \r separates the lines shown to the operator. DOCUMENT_ABSENT must stay last, since a row of
    // the first test takes its sentence with constLast(). The list is built at the first call and
    // kept.
    static const QList<QPair<QString, QString>> t = {
        {"E00100", "Vous tentez de déplacer un bon de caisse vers une table occupée."},
        {"E00101", "Vous ne pouvez pas changer de table pour un bon de caisse validé."},
        {"DDO_", "La saisie du champ douane est obligatoire."},
        {"ST_RESERVATION", "La quantité réservée dépasse la quantité disponible."},
        {"DEVIS_CLIENT",
         "Il n'est pas possible de modifier le nom du client pour ce devis.\rCe devis a fait l'objet "
         "d'une conversion en bon de commande."},
        {"BCC_CLIENT",
         "Il n'est pas possible de modifier le nom du client pour ce bon de commande.\rCe bon de "
         "commande est issu d'un devis."},
        {"EXEBEC_CLIENT",
         "Il n'est pas possible de modifier le nom du client pour ce document.\rCe document est "
         "associé à une facture et/ou à un avoir."},
        {"EXBEC_BL",
         "Il n'est pas possible de supprimer ce bon de charges\rIl est associé à une facture de vente "
         "comme débours"},
        {"EXBEC_RL",
         "Vous n'êtes pas autorisé à effectuer cette opération.\rCette erreur se produit lorsque :\r1. "
         "Vous essayez d'affecter des débours non facturés à un avoir,\r2. Vous essayez de supprimer "
         "d'une facture des débours affectés à des avoirs,\r3. Vous essayez de supprimer un bon de "
         "charges associé à un avoir.\r\rPour remédier à ce problème, supprimez d'abord le débours en "
         "question de la facture d'avoir à laquelle il est associé."},
        {"EXBEC_BE",
         "Il n'est pas possible de supprimer ce bon de charges\rIl est associé à un bon d'entrée comme "
         "charges"},
        {"EXBEC_BEI", "Il n'est pas possible de supprimer ce bon de charges\rIl est associé à un dossier "
                      "d'importation comme charge d'imporation"},
        {"C5", "La somme des détails du règlement dépasse le montant du règlement"},
        {"R2",
         "Il n'est pas possible d'attribuer une remise supérieure au prix de vente, d'achat ou de commande"},
        {"R4",
         "Opération innaplicable\rVérifiez que :\r- Le type de document affecté est valable\r- Le document "
         "affecté appartient bien au tiers sélectionné"},
        {"L2", "Livraison impossible\rLe produit que vous tentez de livrer est périmé."},
        {"S1", "Impossible de supprimer cette ligne.\rCette ligne est issue d'un ou plusieurs mouvements."},
        {"C1", "Impossible de modifier le client."},
        {"C2", "Impossible de modifier le type de vente de ce BL."},
        {"C3", "Impossible de procéder à l'inclusion d'un BM dans un bon de commission"},
        {"I1", "Impossible de valider l'inventaire en cours.\rVeuillez vérifier les stocks de la 3e équipe."},
        {"K1", "La nomenclature du produit que vous venez d'insérer est vide."},
        {"X1", "La quantité saisie dépasse la quantité présente dans le document d'origine."},
        {"X2",
         "Il n'est pas possible de modifier le client ou le type de livraison.\rCe message apparait lorsque "
         "vous essayez de modifier la nature ou le nom du client d'une livraison ayant fait l'objet d'un "
         "retour ou d'une facturation totale ou partielle"},
        {"X3", "Stock négatif."},
        {"X4", "La quantité fournie ou livrée dépasse la quantité commandée"},
        {"X5", "Un BL ne peut avoir plus d'un bon de retour d'emballages"},
        {"X6", "La ligne que vous tentez de retourner a fait l'objet d'une facturation"},
        {"F1", "Ligne facturée."},
        {"F2", "Le présent document possède un avoir, un retour ou il est issu d'autres documents"},
        {"F3",
         "Il n'est pas possible de modifier le client ou le type de livraison.\rCe message apparait lorsque "
         "vous essayez de modifier la nature ou le nom du client d'une facture ayant fait l'objet d'un avoir "
         "ou d'une livraison totale ou partielle"},
        {"D3",
         "La valeur totale des montant affectés au autres taux dépasse la valeur de la facture d'achat"},
        {"D4", "Vous n'êtes pas autorisé à modifier le nom du délégué sur BL"},
        {"D5", "Erreur\rStock délégué, dépôt ou réparateur en négatif."},
        {"E2", "Impossible de modifier le tiers du fait qu'il est affecté à ce bon une sortie d'emballage."},
        {"M2", "Le présent bon de maintenance est déjà affecté à une livraison"},
        {"M3", "Le présent ordre de réparation est associé à une livraison"},
        {"X8", "Il n'est pas possible de modifier le type d'avoir ou le nom du client."},
        {"X7", "Il n'est pas possible de modifier le type de retour ou le nom du client."},
        {"X9", "Créance maximale autorisée atteinte."},
        {"M4", "La ligne que vous avez sélectionné est associée à un bon de maintenance.\rDissocier d'abord "
               "le bon de "
               "maintenance associé à cette ligne avant de continuer."},
        {"C7", " La modification du tiers, ou de type de document n'est pas autorisée."},
        {"FM1",
         "Il n'est pas possible de modifier le nom du fournisseur pour cette mission.\r- La présente mission "
         "a fait l'objet d'une facture d'achat\r- Procédez à l'annulation de la facture d'achat pour pouvoir "
         "modifier le nom du fournisseur"},
        {"MISSION_FACTUREE",
         "Cette mission ne peut pas être ajoutée à la facture.\rElle a déjà été facturée, elle "
         "est marquée \"Non facturable\" ou elle appartient à un autre client."},
        {"DOCUMENT_ABSENT",
         "Cette ligne n'appartient à aucun document enregistré : le document a été supprimé entre-temps ou "
         "n'a pas encore été enregistré.\rLa ligne n'est pas enregistrée."},
    };
    return t;
}

// Joined to the sentence of a code to make the full expected message: X3 gives "Stock négatif.",
// then on a new line "Impossible de continuer".
const QString Ending = QStringLiteral("\rImpossible de continuer");

} // namespace

class TestErrors : public QObject
{
    Q_OBJECT

    std::unique_ptr<PostingFixture> m_f; // the folder whose refusals are captured

    // The text given back is the raw material of the data rows: it is fed to the translating
    // functions as the server worded it, with its name, number and stack.
    QString raise(const QString &statement) { return m_f->refusal(statement); }

private slots:
    void initTestCase()
    {
        // One folder serves all the tests that only translate texts, so the rows and triggers they
        // add stay there for the following ones. Their codes must not meet: GC uses 4321 in one
        // test and 4322 in another. The tests that post a change build their own folder.
        m_f = std::make_unique<PostingFixture>(QStringLiteral("NEGATIFS"), QStringLiteral("1"));
        QVERIFY(m_f->folder.isValid());
    }
    void cleanupTestCase() { m_f.reset(); }

    // The rows depend on their order, because the statements between them fill the folder that the
    // next ones need. A check failing here ends the list at that point, and the rows below it are
    // not built.
    void translatesTheServersOwnTexts_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        // Every exception of the template that carries a code.
        QSet<QString> seen;
        for (const auto &[code, text] : exceptionTexts()) {
            const QString name = QStringLiteral("E_") + code;
            // Raising the exception by name in a block avoids setting up, for each code, the data
            // that would make its trigger refuse.
            const QString message =
                raise(QStringLiteral("EXECUTE BLOCK AS BEGIN EXCEPTION %1; END").arg(name));
            // If the name is missing, the statement failed for some other reason and the row would
            // not test this exception.
            QVERIFY2(message.contains(name), qPrintable(name + QStringLiteral(": ") + message));
            // The code E00100 gives the row E_E00100, as the prefix is added whatever the code
            // begins with.
            QTest::newRow(qPrintable(name)) << message << text + Ending;
            seen << name;
        }
        // No coded exception of the template is left out of the table above.
        QSqlQuery q(m_f->other);
        // The names are read from the database itself, so an exception added to the template
        // without a sentence in the table fails here. TRIM removes the blanks that pad system
        // names.
        QVERIFY(q.exec(QStringLiteral("SELECT TRIM(RDB$EXCEPTION_NAME) FROM RDB$EXCEPTIONS")));
        while (q.next()) {
            const QString name = q.value(0).toString();
            // These two have no entry in the table: one carries a text given where it is raised,
            // the other has its own sentence. Both get rows of their own below.
            if (name != QLatin1String("E_REFUS") && name != QLatin1String("E_PRODUIT_UTILISE"))
                QVERIFY2(seen.contains(name), qPrintable(name));
        }

        const QString used = raise(QStringLiteral("EXECUTE BLOCK AS BEGIN EXCEPTION E_PRODUIT_UTILISE; END"));
        // The server's words, without the exception's number, name and place in the trigger.
        QTest::newRow("product in use")
            << used
            << QStringLiteral("Suppression non autorisée.\rCe produit figure dans des documents ou des "
                              "mouvements de stock.") +
                   Ending;
        // The code is found in the exception's text as well as in its name, whatever its case:
        // E_REFUS with 'x3' reads as X3.
        QTest::newRow("custom text, small letters")
            << raise(QStringLiteral("EXECUTE BLOCK AS BEGIN EXCEPTION E_REFUS 'x3'; END"))
            << QStringLiteral("Stock négatif.") + Ending;
        // The expected sentence for this one is just dashes, followed by the usual ending.
        QTest::newRow("PK_BC_DEVIS") << raise(QStringLiteral(
                                            "EXECUTE BLOCK AS BEGIN EXCEPTION E_REFUS 'PK_BC_DEVIS'; END"))
                                     << QStringLiteral("---") + Ending;
        // An empty expectation means that no code is recognised and that the message pending
        // before the call is wiped.
        QTest::newRow("refusal without code")
            << raise(QStringLiteral("DELETE FROM SALLES WHERE CODE=1")) << QString();

        // Through the triggers: the stack of procedures and triggers follows the code.
        QVERIFY(m_f->otherExec(
            QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (10, 'P10', 'Café', 1)")));
        // The document is needed for the line below to reach the stock rule. Product 10 has no
        // stock at this point, so a line of 5 would bring it to -5; its opening stock is added
        // only afterwards.
        QVERIFY(m_f->otherExec(QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, OPDATE) "
                                              "VALUES (100, 1, 3, 0, '2024-05-02')")));
        const QString stock =
            raise(QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, MQX) "
                                 "VALUES (100, 1, 1, 10, 5, 1)"));
        // The stack begins with "At ", so this proves that the text tested really has lines after
        // the code, which a block raising the exception directly might not show.
        QVERIFY2(stock.contains(QStringLiteral("At ")), qPrintable(stock));
        QTest::newRow("negative stock from a trigger") << stock << QStringLiteral("Stock négatif.") + Ending;
        // A product with an opening stock deleted: the trigger's place is not the operator's concern.
        QVERIFY(
            m_f->otherExec(QStringLiteral("INSERT INTO STOCKINITIAL (PRODUIT, LOT, QTE) VALUES (10, 0, 5)")));
        // The opening stock inserted just above is what makes the product count as used. Without
        // it this deletion could succeed and there would be no refusal to translate.
        const QString inUse = raise(QStringLiteral("DELETE FROM PRODUITS WHERE CODE=10"));
        // The trigger's name must be in the raw text, otherwise the row would not show that it is
        // left out of the sentence.
        QVERIFY2(inUse.contains(QStringLiteral("PRODUITS_BD")), qPrintable(inUse));
        QTest::newRow("product in use, from its trigger")
            << inUse
            << QStringLiteral("Suppression non autorisée.\rCe produit figure dans des documents ou des "
                              "mouvements de stock.") +
                   Ending;
        // Only document 100 was inserted, so 101 leads to the refusal whose sentence is the last
        // of the table.
        QTest::newRow("line of a document that does not exist")
            << raise(QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, MQX) "
                                    "VALUES (101, 1, 1, 10, 1, 1)"))
            << exceptionTexts().constLast().second + Ending;

        // Constraints: the name counts, never the values the server quotes.
        QVERIFY(
            m_f->otherExec(QStringLiteral("INSERT INTO LOTS (PRODUIT, LOT, NUMERO) VALUES (10, 5, 'AX3')")));
        // The number 'ax3' meets the stored 'AX3' and contains the code X3. Reading codes anywhere
        // in the message would give "Stock négatif." instead of the sentence about the lot.
        QTest::newRow("lot number holding a code")
            << raise(QStringLiteral("INSERT INTO LOTS (PRODUIT, LOT, NUMERO) VALUES (10, 6, 'ax3')"))
            << QStringLiteral("Le lot introduit existe déjà") + Ending;
        QVERIFY(
            m_f->otherExec(QStringLiteral("INSERT INTO SALLES (CODE, LIBELLE) VALUES (77, 'Salle C1 X3')")));
        // The label repeated here contains both C1 and X3, yet nothing may be translated: it is
        // the operator's text and not the name of a rule.
        QTest::newRow("label holding codes")
            << raise(QStringLiteral("INSERT INTO SALLES (CODE, LIBELLE) VALUES (78, 'Salle C1 X3')"))
            << QString();
        QTest::newRow("refused value holding a code")
            << raise(QStringLiteral("INSERT INTO CODEBARRE (CODEBARRE, PRODUIT) VALUES (NULL, 5)"))
            << QString();
    }
    void translatesTheServersOwnTexts()
    {
        QFETCH(QString, message);
        QFETCH(QString, expected);
        // Filled with an old text so that the rows expecting nothing prove the call clears it, and
        // does not merely leave it alone.
        PendingMessage = QStringLiteral("ancien message");
        TranslateKnownError(message);
        // The translation is handed over through this global and not returned, so it is compared
        // here and emptied afterwards for the next row.
        QCOMPARE(PendingMessage, expected);
        PendingMessage.clear();
    }

    void invoicedLineOrDeliveredLine_data()
    {
        QTest::addColumn<int>("detail"); // -1: no DETAIL field
        QTest::addColumn<QString>("expected");
        // One exception, E_F1, has two sentences, chosen by the DETAIL of the current record: 7
        // and 8 read as delivered, 6 and 11 as invoiced. Without that field the table's sentence
        // is kept.
        QTest::newRow("delivered 8") << 8 << "Ligne livrée.";
        QTest::newRow("delivered 7") << 7 << "Ligne livrée.";
        QTest::newRow("invoiced 6") << 6 << "Ligne facturée.";
        QTest::newRow("invoiced 11") << 11 << "Ligne facturée.";
        QTest::newRow("no DETAIL") << -1 << "Ligne facturée.";
    }
    void invoicedLineOrDeliveredLine()
    {
        QFETCH(int, detail);
        QFETCH(QString, expected);
        const QString message = raise(QStringLiteral("EXECUTE BLOCK AS BEGIN EXCEPTION E_F1; END"));
        TClientDataSet d;
        d.FieldDefs() = {TFieldDef(QStringLiteral("CODE"), ftInteger)};
        // With -1 the field is not defined at all, which is a different case from a field left
        // empty. Reading it without checking that it exists would fail here.
        if (detail >= 0)
            d.FieldDefs() << TFieldDef(QStringLiteral("DETAIL"), ftSmallint);
        // The field definitions must be complete before this call, which builds the dataset in
        // memory from them.
        d.CreateDataSet();
        d.Append();
        if (detail >= 0)
            d.FieldByName(QStringLiteral("DETAIL"))->setValue(detail);
        d.Post();
        // The dataset is the optional second argument; the earlier test calls without it and gets
        // "Ligne facturée." for the same exception.
        TranslateKnownError(message, &d);
        QCOMPARE(PendingMessage, expected + Ending);
        PendingMessage.clear();
    }

    // The engine's own words met by the operator (a search text too long, a number too big,
    // another workstation on the same row, a lost server) are shown in French, as a refusal
    // of a post and as any other failure.
    void engineTextsInFrench_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("said");
        // Twelve letters are put into a variable of three, so the engine itself refuses, without
        // any rule of the folder.
        QTest::newRow("text too long")
            << raise(QStringLiteral("EXECUTE BLOCK AS DECLARE V VARCHAR(3); BEGIN V = 'AAAAAAAAAAAA'; END"))
            << QStringLiteral("Le texte saisi est trop long.");
        // 1e20 is far beyond the largest INTEGER, 2147483647.
        QTest::newRow("number too big")
            << raise(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER; BEGIN I = 1e20; END"))
            << QStringLiteral("Le nombre saisi est trop grand.");
        // This text and the next are written out by hand, since one needs two workstations saving
        // at the same moment and the other a server that goes away.
        QTest::newRow("deadlock") << QStringLiteral("deadlock\nupdate conflicts with concurrent update\n"
                                                    "concurrent transaction number is 1234")
                                  << QStringLiteral(
                                         "Un autre poste enregistre en ce moment les mêmes données");
        QTest::newRow("lost server") << QStringLiteral("Error reading data from the connection.")
                                     << QStringLiteral(
                                            "La connexion au serveur de la base de données a été perdue");
    }
    void engineTextsInFrench()
    {
        QFETCH(QString, message);
        QFETCH(QString, said);
        // With an empty text the checks below would be about a general message and not about the
        // server's words.
        QVERIFY(!message.isEmpty());
        // The exception is wrapped without being thrown, which is enough to go through the path
        // used for any failure.
        const QString shown = ExceptionText(std::make_exception_ptr(EDatabaseError(message)));
        QVERIFY2(shown.startsWith(said), qPrintable(shown));
        // Only the beginning is compared, in both paths, because more words may follow the
        // sentence.
        QVERIFY2(PostRefusedText(message).startsWith(said), qPrintable(PostRefusedText(message)));
    }

    // The folder's keys, links and required values, as the server words them: the operator
    // reads the rule in French, as any failure and as a refused post (with the constraint's
    // name for whoever looks after the folder).
    void constraintTextsInFrench_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("said");
        // Both foreign key refusals begin with the same words; the second line decides. "Target
        // does not exist" means that the record pointed to is gone, "references are present" that
        // others point to this one. The two must not be confused, as the operator's remedy
        // differs.
        QTest::newRow("allocation of a payment deleted elsewhere")
            << QStringLiteral(
                   "violation of FOREIGN KEY constraint \"FK_DETAILS_C_CODE\" on table \"DETAILS_C\"\n"
                   "Foreign key reference target does not exist\n"
                   "Problematic key value is (\"CODE\" = 987654)")
            << QStringLiteral("L'enregistrement auquel se rattache votre saisie n'existe plus");
        QTest::newRow("record others use")
            << QStringLiteral("violation of FOREIGN KEY constraint \"FK_DETAILS_F_REGLEMENT\" on table "
                              "\"DETAILS_F\"\nForeign key references are present for the record\n"
                              "Problematic key value is (\"CODE\" = 5)")
            << QStringLiteral("Cet enregistrement est utilisé par d'autres");
        // Stored first by the other connection, so that inserting the same CODE in the next
        // statement meets the key. The labels differ, which leaves the key as the only clash.
        QVERIFY(
            m_f->otherExec(QStringLiteral("INSERT INTO GC (CODE, LIBELLE, NATURE) VALUES (4321, 'Un', 3)")));
        QTest::newRow("same key twice")
            << raise(QStringLiteral("INSERT INTO GC (CODE, LIBELLE, NATURE) VALUES (4321, 'Deux', 3)"))
            << QStringLiteral("Un enregistrement portant la même référence existe déjà.");
        // CODE is the value left out; the label and nature are given, so the refusal is about the
        // missing key.
        QTest::newRow("required value missing")
            << raise(QStringLiteral("INSERT INTO GC (CODE, LIBELLE, NATURE) VALUES (NULL, 'Trois', 3)"))
            << QStringLiteral("Une valeur obligatoire n'a pas été saisie.");
    }
    void constraintTextsInFrench()
    {
        QFETCH(QString, message);
        QFETCH(QString, said);
        QVERIFY(!message.isEmpty());
        const QString shown = ExceptionText(std::make_exception_ptr(EDatabaseError(message)));
        QVERIFY2(shown.startsWith(said), qPrintable(shown));
        const QString refused = PostRefusedText(message);
        // A refused post puts a general sentence and an empty line before the rule's own, where
        // ExceptionText begins directly with the rule.
        QVERIFY2(
            refused.startsWith(QStringLiteral("Enregistrement impossible : la base de données refuse cet "
                                              "enregistrement.\r\r") +
                               said),
            qPrintable(refused));
        // The constraint's name may appear after the sentence, but not the engine's wording nor
        // the key values it quotes.
        QVERIFY2(!refused.contains(QStringLiteral("violation")) &&
                     !refused.contains(QStringLiteral("Problematic")),
                 qPrintable(refused));
    }

    // A post refused by one of the folder's own rules that carries no code of the translation
    // table: the operator reads the rule's French sentence, or the plain refusal, never the
    // exception's number, name and place in a trigger.
    void refusedPostShowsNoEngineText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        const QString refused =
            QStringLiteral("Enregistrement impossible : la base de données refuse cet enregistrement.");
        // The trigger acts on updates only, so the insertion below passes, and only for the two
        // labels used here. It remains in the shared folder, where other labels of GC are not
        // affected.
        QVERIFY(m_f->otherExec(
            QStringLiteral("CREATE TRIGGER GC_TEST_BU FOR GC BEFORE UPDATE AS BEGIN "
                           "IF (NEW.LIBELLE = 'Refus') THEN EXCEPTION E_REFUS; "
                           "IF (NEW.LIBELLE = 'Tarif') THEN EXCEPTION E_REFUS "
                           "'Il est impossible de supprimer ce tarif : il est utilisé.'; END")));
        QVERIFY(
            m_f->otherExec(QStringLiteral("INSERT INTO GC (CODE, LIBELLE, NATURE) VALUES (4322, 'Gel', 3)")));
        // Raised without a text of its own, the exception brings nothing worth showing, so the
        // general sentence stands alone.
        QTest::newRow("bare refusal of a trigger")
            << raise(QStringLiteral("UPDATE GC SET LIBELLE='Refus' WHERE CODE=4322")) << refused;
        // Here the trigger gives a French sentence, which is kept after an empty line while the
        // exception's number, name and place are removed.
        QTest::newRow("refusal with its own sentence")
            << raise(QStringLiteral("UPDATE GC SET LIBELLE='Tarif' WHERE CODE=4322"))
            << refused + QStringLiteral("\r\rIl est impossible de supprimer ce tarif : il est utilisé.");
        // The same bare refusal without a trigger, so that the text has a different stack behind
        // it.
        QTest::newRow("bare refusal of a procedure")
            << raise(QStringLiteral("EXECUTE BLOCK AS BEGIN EXCEPTION E_REFUS; END")) << refused;
    }
    void refusedPostShowsNoEngineText()
    {
        QFETCH(QString, message);
        QFETCH(QString, expected);
        // The name has to be in the server's text, or its absence from the result would prove
        // nothing.
        QVERIFY2(message.contains(QStringLiteral("E_REFUS")), qPrintable(message));
        // Compared in full and not by its beginning, so that no leftover of the engine's text can
        // pass at the end.
        QCOMPARE(PostRefusedText(message), expected);
    }

    void textMatchesAt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("match");
        // Positions count from 1: in "e_x3" the x is the third character, so X3 matches at 3. At 2
        // the characters compared are "_x", which do not.
        QTest::newRow("small letters") << "e_x3"
                                       << "X3" << 3 << true;
        QTest::newRow("other place") << "e_x3"
                                     << "X3" << 2 << false;
        // From position 2 of "AX" a single character is left for a pattern of two. The answer must
        // be no, without reading beyond the text.
        QTest::newRow("past the end") << "AX"
                                      << "X3" << 2 << false;
        // Only unaccented letters are compared regardless of case: é and É differ here, whereas in
        // the next row É meets É and T matches t.
        QTest::newRow("accents kept") << "éT"
                                      << "ÉT" << 1 << false;
        QTest::newRow("accents equal") << "ÉT"
                                       << "Ét" << 1 << true;
    }
    void textMatchesAt()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(int, position);
        QFETCH(bool, match);
        QCOMPARE(TextMatchesAt(text, pattern, position), match);
    }

    // ---- Master data -----------------------------------------------------------------------

    // A third party typed with the number another workstation's third party holds, in a folder
    // numbering its third parties.
    static TqoDataSet *clashingNumber(PostingFixture &f)
    {
        // A folder numbering its third parties keeps its unique rule on the number.
        f.folder.exec(QStringLiteral("ALTER TABLE CLIENTS DROP CONSTRAINT U_CLIENTS"));
        // The rule covers the kind and the number together, so two third parties clash when both
        // FRCLT and NUMCLIENT are equal, here 1 and 7.
        f.folder.exec(
            QStringLiteral("ALTER TABLE CLIENTS ADD CONSTRAINT U_CLIENTS UNIQUE (FRCLT, NUMCLIENT)"));
        // Written through the other connection, as another workstation would. If it fails there is
        // no clash to test, and the null result stops the caller at its own check.
        if (!f.otherExec(QStringLiteral(
                "INSERT INTO CLIENTS (CODE, FRCLT, NUMCLIENT, RSOUNOM) VALUES (50, 1, 7, 'Dupont')")))
            return nullptr;
        TqoDataSet *tiers =
            f.dataset(QStringLiteral("SELECT CODE, FRCLT, NUMCLIENT, PRINCIPAL, RSOUNOM FROM CLIENTS"),
                      TDM::ppMasterData);
        tiers->Append();
        // The key 51 is free, so the number is the only thing that clashes. The record is returned
        // still unposted: the callers post it, each with its own way of answering.
        tiers->FieldByName(QStringLiteral("CODE"))->setValue(51);
        tiers->FieldByName(QStringLiteral("FRCLT"))->setValue(1);
        tiers->FieldByName(QStringLiteral("NUMCLIENT"))->setValue(7);
        tiers->FieldByName(QStringLiteral("RSOUNOM"))->setValue(QStringLiteral("Durand"));
        return tiers;
    }

    void numberedThirdPartyAsksForAWholeNumber()
    {
        PostingFixture f(QStringLiteral("NCLIENT"), QStringLiteral("0"));
        TqoDataSet *tiers = clashingNumber(f);
        QVERIFY(tiers);
        // Used one after the other: "12a" is not a whole number, so it brings the message and a
        // second prompt, and 1234 then ends the questions.
        f.answers << QStringLiteral("12a") << QStringLiteral("1234");
        tiers->Post();
        QCOMPARE(f.messages, QStringList{QStringLiteral("Le code introduit doit avoir une valeur entière.")});
        // Two prompts but a single message: the second answer was accepted without remark.
        QCOMPARE(f.prompts.size(), 2);
        QCOMPARE(f.prompts[0],
                 QStringLiteral("Référence en double\rLe code tiers que vous avez inséré existe déjà.\r"
                                "Veuillez insérer un autre code"));
        // The record is stored by the same Post with the corrected number; the operator has
        // nothing to type again.
        QCOMPARE(f.value(QStringLiteral("SELECT NUMCLIENT FROM CLIENTS WHERE CODE=51")).toInt(), 1234);
    }

    // The data module opens no dialog of its own: its questions go to whoever answers them for
    // the windows, and with nobody to answer, the change is refused in French and not written.
    void saveQuestionsGoToTheWindows_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::newRow("answered for the windows") << true;
        QTest::newRow("nobody to answer") << false;
    }
    void saveQuestionsGoToTheWindows()
    {
        QFETCH(bool, answered);
        // Stands in for the windows: it notes every question and answers at once, without a
        // dialog. A refused answer is noted in the same list, so comparing the list with a single
        // question also proves that 1234 was accepted the first time.
        struct Answers : IPostingAnswers {
            QStringList asked;
            bool NewValue(const QString &Question, QString &Value) override
            {
                asked << Question;
                Value = QStringLiteral("1234");
                return true;
            }
            void RefuseAnswer(const QString &Text) override { asked << Text; }
            int DuplicateLine() override
            {
                asked << QStringLiteral("(ligne en double)");
                return 4;
            }
        };
        PostingFixture f(QStringLiteral("NCLIENT"), QStringLiteral("0"));
        // Held here as well as by the service, so that the list can be read after the post, and
        // also in the case where the service is not given.
        auto answers = std::make_shared<Answers>();
        // In force until the end of the test. A null service stands for a program with no window
        // to answer. It is set after the fixture is built, so that it is the one in use during the
        // post.
        ScopedService<IPostingAnswers> scoped(answered ? answers : nullptr);
        TqoDataSet *tiers = clashingNumber(f);
        QVERIFY(tiers);
        const QString raised = raisedText([&] { tiers->Post(); });
        QVERIFY(f.prompts.isEmpty()); // no dialog of the data module's
        QVERIFY(f.messages.isEmpty());
        if (answered) {
            QCOMPARE(raised, QStringLiteral("<none>"));
            QCOMPARE(answers->asked, QStringList{QStringLiteral(
                                         "Référence en double\rLe code tiers que vous avez inséré existe "
                                         "déjà.\rVeuillez insérer un autre code")});
            QCOMPARE(f.value(QStringLiteral("SELECT NUMCLIENT FROM CLIENTS WHERE CODE=51")).toInt(), 1234);
        } else {
            QCOMPARE(raised, QStringLiteral("Référence en double, impossible de continuer"));
            // The refusal must leave nothing behind: the row of this workstation is not in the
            // table.
            QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CLIENTS WHERE CODE=51")), 0);
        }
        // A product typed again into a document: changed as answered, dropped with nobody to ask.
        answers->asked.clear();
        QCOMPARE(TDM::AskDuplicateLine(), answered ? 4 : 2);
        QCOMPARE(answers->asked, answered ? QStringList{QStringLiteral("(ligne en double)")} : QStringList());
        QVERIFY(f.prompts.isEmpty());
        QVERIFY(f.messages.isEmpty());
    }

    void generatedProductCodeIsDrawnAgain()
    {
        PostingFixture f(QStringLiteral("FORMAT_PRODUIT"), QStringLiteral("304"));
        TqoDataSet *products =
            f.dataset(QStringLiteral("SELECT CODE, REF, D, NATURE FROM PRODUITS"), TDM::ppMasterData);
        // Another workstation took the code this one drew.
        const auto add = [&](int code) {
            // The reference is set last because it is worked out from the record, whose label must
            // already be there: "Café crème" gives "Caf" followed by 0001.
            products->Append();
            products->FieldByName(QStringLiteral("CODE"))->setValue(code);
            products->FieldByName(QStringLiteral("D"))->setValue(QStringLiteral("Café crème"));
            products->FieldByName(QStringLiteral("NATURE"))->setValue(1);
            products->FieldByName(QStringLiteral("REF"))->setValue(f.dm->CodeProduit(products));
        };
        add(20);
        QCOMPARE(products->FieldByName(QStringLiteral("REF"))->AsString(), QStringLiteral("Caf0001"));
        // Inserted between the drawing of the reference and the post. Done earlier, the drawing
        // would have seen Caf0001 taken and there would be no clash.
        QVERIFY(f.otherExec(
            QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (19, 'Caf0001', 'x', 1)")));
        // With this tag the clash is settled by drawing another reference, Caf0002, instead of
        // asking for one. The tag must be back to 0 after the post, as checked below, so that it
        // does not apply to the next product.
        products->setTag(1);
        products->Post();
        QCOMPARE(f.value(QStringLiteral("SELECT REF FROM PRODUITS WHERE CODE=20")).toString(),
                 QStringLiteral("Caf0002"));
        // The operator did not type this reference, so he must not be asked to replace it.
        QVERIFY(f.prompts.isEmpty());
        QCOMPARE(products->Tag(), 0);
    }

    void duplicateTableLabelIsRefused()
    {
        PostingFixture f;
        QVERIFY(
            f.otherExec(QStringLiteral("INSERT INTO TABLES (CODE, LIBELLE, SALLE) VALUES (10, 'T1', 1)")));
        TqoDataSet *tables =
            f.dataset(QStringLiteral("SELECT CODE, LIBELLE, SALLE FROM TABLES"), TDM::ppMasterData);
        tables->Append();
        // A different key in the same room, so that the label T1 is the only thing in conflict.
        tables->FieldByName(QStringLiteral("CODE"))->setValue(11);
        tables->FieldByName(QStringLiteral("LIBELLE"))->setValue(QStringLiteral("T1"));
        tables->FieldByName(QStringLiteral("SALLE"))->setValue(1);
        // Tables have no prompt for another label: the post fails with a plain sentence and the
        // count below stays at 1.
        QCOMPARE(raisedText([&] { tables->Post(); }),
                 QStringLiteral("Une table portant le même libellé existe déjà"));
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM TABLES WHERE LIBELLE='T1'")), 1);
    }

    void duplicateBarcode_data()
    {
        // A generated barcode is replaced without a question; one typed by the operator is asked
        // for again. The count of rows tells whether the second barcode was stored beside the
        // existing one.
        QTest::addColumn<bool>("generated");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("raised");
        QTest::addColumn<int>("rows");
        QTest::newRow("generated") << true << ""
                                   << "<none>" << 2;
        QTest::newRow("typed again") << false << "ABC 1"
                                     << "<none>" << 2;
        QTest::newRow("annuler") << false << "<annuler>"
                                 << "Code à barres déjà affecté à un produit.\rImpossible de continuer." << 1;
        // Blanks are refused with a sentence of their own, distinct from the one for a cancelled
        // prompt.
        QTest::newRow("blank") << false << "   "
                               << "Le code à barres ne peut pas être vide.\rImpossible de continuer." << 1;
    }
    void duplicateBarcode()
    {
        QFETCH(bool, generated);
        QFETCH(QString, answer);
        QFETCH(QString, raised);
        QFETCH(int, rows);
        PostingFixture f(QStringLiteral("CB"), QStringLiteral("1"));
        TqoDataSet *codes = f.dataset(QStringLiteral("SELECT * FROM CODEBARRE"), TDM::ppMasterData);
        const QString existing = QStringLiteral("6130000000001");
        // The list was read before the other workstation stored the same barcode.
        QVERIFY(f.otherExec(
            QStringLiteral("INSERT INTO CODEBARRE (CODEBARRE, PRODUIT) VALUES ('%1', 10)").arg(existing)));
        // The generated case queues no answer, since no prompt is expected there.
        if (!answer.isEmpty())
            f.answers << answer;
        // This global tells the post whether the barcode comes from the program or from the
        // operator. It is put back to false after the post, so that the next row does not inherit
        // it.
        BarcodeEntryActive = generated;
        codes->Append();
        codes->FieldByName(QStringLiteral("CODEBARRE"))->setValue(existing);
        codes->FieldByName(QStringLiteral("PRODUIT"))->setValue(11);
        // The text is caught here and not thrown further, so the lines that follow also run for
        // the refused cases.
        QCOMPARE(raisedText([&] { codes->Post(); }), raised);
        BarcodeEntryActive = false;
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CODEBARRE")), rows);
        // One prompt for a typed barcode, including when it is cancelled or left blank: the
        // operator is not asked over and over.
        QCOMPARE(f.prompts.size(), generated ? 0 : 1);
        if (generated) {
            const QString code =
                f.value(QStringLiteral("SELECT CODEBARRE FROM CODEBARRE WHERE PRODUIT=11")).toString();
            // The replacement must be a complete EAN-13: thirteen digits, the 613 prefix, and a
            // last digit worked out from the first twelve. For 613000000000 the weighted sum is 6
            // + 3 x 1 + 3 = 12, which calls for 8 to reach 20.
            QCOMPARE(code.size(), 13);
            QVERIFY(code.startsWith(QStringLiteral("613")));
            QCOMPARE(EanCheckDigit(code.left(12)), code.right(1).toInt());
        } else if (rows == 2) {
            // A typed barcode need not be a number: "ABC 1" is stored as given, with its inner
            // blank.
            QCOMPARE(f.value(QStringLiteral("SELECT CODEBARRE FROM CODEBARRE WHERE PRODUIT=11")).toString(),
                     answer);
        }
    }

    // ---- Labels of the till ----------------------------------------------------------------

    void roomLabelHoldingACodeAsksForAnotherLabel_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("raised");
        QTest::addColumn<QString>("stored");
        // The answer is stored without its outer blanks and in capitals, so " Salle 2 " becomes
        // "SALLE 2".
        QTest::newRow("new label") << " Salle 2 "
                                   << "<none>"
                                   << "SALLE 2";
        // Cancelling gives up the whole post: no room 6 exists afterwards, and reading its label
        // gives an empty text.
        QTest::newRow("annuler")
            << "<annuler>"
            << "Référence en double.\rLe logiciel ne peut pas accepter des noms de salles en double"
            << "";
    }
    void roomLabelHoldingACodeAsksForAnotherLabel()
    {
        QFETCH(QString, answer);
        QFETCH(QString, raised);
        QFETCH(QString, stored);
        PostingFixture f;
        // The label contains the code X3, and the server may quote it in its refusal. The clash
        // must still lead to the question about the room and not to the sentence on negative
        // stock.
        QVERIFY(f.otherExec(QStringLiteral("INSERT INTO SALLES (CODE, LIBELLE) VALUES (5, 'Salle X3')")));
        TqoDataSet *rooms = f.dataset(QStringLiteral("SELECT * FROM SALLES"), TDM::ppRandomKeys);
        rooms->Append();
        rooms->FieldByName(QStringLiteral("CODE"))->setValue(6);
        rooms->FieldByName(QStringLiteral("LIBELLE"))->setValue(QStringLiteral("Salle X3"));
        f.answers << answer;
        QCOMPARE(raisedText([&] { rooms->Post(); }), raised);
        // Exactly one question is asked, whether the answer is accepted or cancelled.
        QCOMPARE(f.prompts,
                 QStringList{QStringLiteral("Une salle portant le même libellé existe déjà.\rVeuillez "
                                            "insérer un autre libellé pour la salle")});
        QCOMPARE(f.value(QStringLiteral("SELECT LIBELLE FROM SALLES WHERE CODE=6")).toString(), stored);
    }

    // ---- Generic code lists ----------------------------------------------------------------

    void kitchenLabels_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("raised");
        QTest::addColumn<int>("kitchens");
        // Blanks count as no answer: the result is the same as for a cancelled prompt, and the
        // list keeps its single kitchen.
        QTest::newRow("blanks") << "   "
                                << "Référence en double, impossible de continuer" << 1;
        QTest::newRow("annuler") << "<annuler>"
                                 << "Référence en double, impossible de continuer" << 1;
        QTest::newRow("other label") << " Grill "
                                     << "<none>" << 2;
    }
    void kitchenLabels()
    {
        QFETCH(QString, answer);
        QFETCH(QString, raised);
        QFETCH(int, kitchens);
        PostingFixture f;
        QVERIFY(f.otherExec(
            QStringLiteral("INSERT INTO GC (CODE, LIBELLE, NATURE) VALUES (1000, 'Cuisine', 38)")));
        // The list is built by hand on the data module's own connection, as a window would do, so
        // only the attached handlers link it to the repair of clashes.
        TSQLQuery gc;
        gc.setConnectionName(TDM::SQLConName);
        gc.setSQL(QStringLiteral("SELECT *\nFROM GC\nWHERE (NATURE=:NATURE)"));
        // The wording of the question follows the nature of the list: the prompt expected below
        // speaks of kitchens.
        gc.ParamByName(QStringLiteral("NATURE"))->setAsInteger(38);
        // Attached before the list is opened and posted; without the handlers the clash would not
        // lead to the prompt.
        f.dm->AttachCodeListHandlers(&gc);
        gc.Open();
        gc.Append();
        // The key is new, so the label is what clashes, within the same nature.
        gc.FieldByName(QStringLiteral("CODE"))->setValue(1001);
        gc.FieldByName(QStringLiteral("LIBELLE"))->setValue(QStringLiteral("Cuisine"));
        gc.FieldByName(QStringLiteral("NATURE"))->setValue(38);
        f.answers << answer;
        QCOMPARE(raisedText([&] { gc.Post(); }), raised);
        QCOMPARE(f.prompts,
                 QStringList{QStringLiteral("Le libellé introduit pour cette cuisine existe déjà.\rVeuillez "
                                            "introduire un autre libellé pour cette cuisine.")});
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM GC WHERE NATURE=38")), kitchens);
        // The list must not stay in insertion after a refusal, or the next move in it would try to
        // post the rejected record again.
        QCOMPARE(gc.State(), dsBrowse);
        // The blanks around the answer are dropped but, unlike a room's label, its case is kept.
        if (kitchens == 2)
            QCOMPARE(f.value(QStringLiteral("SELECT LIBELLE FROM GC WHERE CODE=1001")).toString(),
                     QStringLiteral("Grill"));
    }

    void codeListKeyClashAndRequiredField()
    {
        PostingFixture f;
        QVERIFY(f.otherExec(
            QStringLiteral("INSERT INTO GC (CODE, LIBELLE, NATURE) VALUES (1000, 'Cuisine', 38)")));
        TSQLQuery gc;
        gc.setConnectionName(TDM::SQLConName);
        gc.setSQL(QStringLiteral("SELECT *\nFROM GC\nWHERE (NATURE=:NATURE)"));
        // The list shows nature 3 while the stored record has nature 38, so code 1000 looks free
        // here although the key covers the whole table.
        gc.ParamByName(QStringLiteral("NATURE"))->setAsInteger(3);
        f.dm->AttachCodeListHandlers(&gc);
        gc.Open();
        gc.Append();
        gc.FieldByName(QStringLiteral("CODE"))->setValue(1000);
        gc.FieldByName(QStringLiteral("LIBELLE"))->setValue(QStringLiteral("Euro"));
        gc.FieldByName(QStringLiteral("NATURE"))->setValue(3);
        // The clash on the key is repaired without a question: the record is given another code
        // and posted. The check below accepts any code but 1000, as the operator does not choose
        // it.
        gc.Post();
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM GC WHERE LIBELLE='Euro' AND CODE<>1000")), 1);

        // Set after the first post, so that it concerns only the next record, whose label is left
        // out on purpose.
        gc.FieldByName(QStringLiteral("LIBELLE"))->setRequired(true);
        gc.Append();
        gc.FieldByName(QStringLiteral("CODE"))->setValue(1002);
        gc.FieldByName(QStringLiteral("NATURE"))->setValue(3);
        // The field's own rule is reported with its name. It is no clash, so no other value is
        // asked for.
        QCOMPARE(raisedText([&] { gc.Post(); }),
                 QStringLiteral("Le champ \"LIBELLE\" doit avoir une valeur."));
        QVERIFY(f.prompts.isEmpty());
    }

    void codeListDeletionRefused_data()
    {
        QTest::addColumn<QString>("exception");
        QTest::addColumn<QString>("raised");
        // An exception with a code gives its sentence from the table; one without gets the general
        // refusal of a deletion. The text is compared whole, so neither may let the server's words
        // through.
        QTest::newRow("code")
            << "E_S1"
            << "Impossible de supprimer cette ligne.\rCette ligne est issue d'un ou plusieurs "
               "mouvements.\rImpossible de continuer";
        QTest::newRow("no code") << "E_REFUS" << DeleteRefusedText();
    }
    void codeListDeletionRefused()
    {
        QFETCH(QString, exception);
        QFETCH(QString, raised);
        PostingFixture f;
        // The exception is put into the trigger's text for each row. The folder is new each time,
        // so the trigger can be created again under the same name.
        f.folder.exec(QStringLiteral("CREATE TRIGGER GC_TEST_BD FOR GC BEFORE DELETE AS BEGIN "
                                     "IF (OLD.LIBELLE = 'Fixe') THEN EXCEPTION %1; END")
                          .arg(exception));
        // The label matters here: the trigger refuses the deletion of "Fixe" and lets the others
        // go.
        QVERIFY(
            f.otherExec(QStringLiteral("INSERT INTO GC (CODE, LIBELLE, NATURE) VALUES (1000, 'Fixe', 38)")));
        TSQLQuery gc;
        gc.setConnectionName(TDM::SQLConName);
        gc.setSQL(QStringLiteral("SELECT *\nFROM GC\nWHERE (NATURE=:NATURE)"));
        gc.ParamByName(QStringLiteral("NATURE"))->setAsInteger(38);
        f.dm->AttachCodeListHandlers(&gc);
        gc.Open();
        // Delete acts on the current record, so the list has to stand on the refused one first.
        QVERIFY(gc.Locate(QStringLiteral("CODE"), 1000));
        QCOMPARE(raisedText([&] { gc.Delete(); }), raised);
        // Read from the database and not from the list, to show that the record is really still
        // there.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM GC WHERE CODE=1000")), 1);
    }
};

// Supplies the main function with its application object. The generated file is included after it
// because the class with Q_OBJECT is declared in this source and not in a header.
QTEST_MAIN(TestErrors)
#include "tst_errors.moc"
