#pragma once

#include <QString>

#include <functional>

class QStackedWidget;
class TDataSet;
class TqoDataLink;

// How a document window answers its navigator by convention: 4 a new document, 5 the deletion
// after the window's question, 6 the document page, 7 the header saved, 10 the list, 11 the
// print; the navigator's own action runs only where the window leaves it.
struct TNavigatorActions {
    std::function<void()> DoNew, PostHeader, Refresh;
    // The document's header, the navigator over it, the pages (0 the list, 1 the document).
    TDataSet *Header = nullptr;
    TqoDataLink *Navigator = nullptr;
    QStackedWidget *Pages = nullptr;
    // Before any action (the first page of the document's tabs ...).
    std::function<void()> BeforeAction;
    // Before the question: the edit lock of documents that have one.
    std::function<void()> CanDelete;
    QString DeleteQuestion = QStringLiteral("Êtes vous sûr de vouloir supprimer ce document ?");
    // After Oui: what the header's deletion cannot take itself.
    std::function<void()> DeleteLines;
    std::function<bool()> HasLines;
    // Once the deletion was asked for, whatever the answer (and after a new document dropped).
    std::function<void()> AfterDeleteAsked;
    bool EditRuns = true;           // 6 lets the navigator edit a saved document
    bool NewWhenEmpty = true;       // 6 on an empty list starts a new document
    bool SearchRuns = false;        // 10 lets the navigator go on after the list is shown
    bool PrintsNewDocument = false; // 11 also posts and prints a document being inserted
    // The templates' folder under "Reports/" and the name the header is bound under.
    QString ReportKind, BoundName;
    // A window whose frame does an action itself answers it whole (the navigator's own step
    // never runs): 5 the deletion (its lock and its question included; true when a document
    // went), 6 the document page, 7 the header saved, 11 the print.
    std::function<bool()> Delete;
    std::function<void()> Edit, Post, Print;
    // 10: the list page (a window's own finder).
    std::function<void()> ShowList;

    void Execute(int Index, bool &Continue) const;
    // The action as the navigator's button runs it: Execute (the navigator's OnExecute), then
    // the navigator's own step when it was left to it.
    void Run(int Index) const;

private:
    void deleteDocument(bool &Continue) const;
};
