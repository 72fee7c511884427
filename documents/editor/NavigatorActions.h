#pragma once

#include <QString>

#include <functional>

class QTabWidget;
class TqoDataLink;
class TqoDataSet;

// How a purchase document window answers its navigator: 4 a new document, 5 the deletion
// after the window's question, 6 the document page, 7 the header saved, 10 the list,
// 11 the print; the navigator's own action runs only where the window leaves it.
struct TDocumentNavigator {
    TqoDataSet *Header = nullptr;
    TqoDataLink *Navigator = nullptr;
    QTabWidget *Pages = nullptr; // 0 the list, 1 the document
    std::function<void()> DoNew, PostHeader, Refresh;
    // Before the question: the edit lock of documents that have one.
    std::function<void()> CanDelete;
    // After Oui: what the header's deletion cannot take itself.
    std::function<void()> DeleteLines;
    std::function<bool()> HasLines;
    std::function<void()> AfterQuestion; // after the question, whatever the answer
    bool EditRuns = true;                // 6 lets the navigator edit a saved document
    QString ReportName, ReportFolder;

    void Execute(int Index, bool &Continue) const;
    // Execute, then the navigator's own action when it was left to it.
    void Run(int Index) const;
};
