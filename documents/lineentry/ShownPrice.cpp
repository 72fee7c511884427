/*
 * Pairs an exact number with its rounded text, and tells by comparing texts whether the edit was
 * changed.
 */
#include "documents/lineentry/ShownPrice.h"

#include "platform/data/Field.h"

#include <QLineEdit>

void TShownPrice::Show(double Value, TNumberKind Kind)
{
    m_text = NumberText(Value, Kind, false);
    m_value = Value;
    if (m_edit)
        m_edit->setText(m_text);
}

bool TShownPrice::Untouched() const
{
    return m_edit && !m_text.isEmpty() && m_edit->text() == m_text;
}
