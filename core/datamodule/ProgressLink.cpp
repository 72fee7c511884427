/*
 * Keeps one set of progress callbacks for the whole program and forwards a call only when its
 * callback is set, so callers need no check of their own.
 */
#include "core/datamodule/ProgressLink.h"

TProgressLink &ProgressLink()
{
    static TProgressLink link;
    return link;
}

void ProgressWrite(const QString &Gras, const QString &Simple, bool DrawNow)
{
    if (ProgressLink().Write)
        ProgressLink().Write(Gras, Simple, DrawNow);
}

void ProgressBar(int Position)
{
    if (ProgressLink().Bar)
        ProgressLink().Bar(Position);
}

void ProgressShow()
{
    if (ProgressLink().Show)
        ProgressLink().Show();
}

void ProgressClose()
{
    if (ProgressLink().Close)
        ProgressLink().Close();
}
