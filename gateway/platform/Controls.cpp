/*
 * Implements the widget-free control models. Each setter stores the new value and emits changed()
 * only when it differs, so a renderer redraws only on real changes. The user-action methods
 * (click, select, enterText) do nothing while the control is disabled, update state through the
 * same setters, and only then raise onClick or onChange, so a handler already reads the new state.
 * TMemo, TPageControl and TStatusBar report through their own signals instead of changed().
 */
#include "platform/Controls.h"

namespace korvel {

TControl::TControl(Kind kind, const QString& name, int textNumber, QObject* parent)
    : QObject(parent)
    , kind_(kind)
    , textNumber_(textNumber)
{
    setObjectName(name);
}

bool TControl::takesHint() const
{
    return kind_ == Kind::Button || kind_ == Kind::CheckBox || kind_ == Kind::GroupBox || kind_ == Kind::RadioGroup;
}

void TControl::setCaption(const QString& caption)
{
    if (caption_ == caption)
        return;
    caption_ = caption;
    emit changed();
}

void TControl::setHint(const QString& hint)
{
    if (hint_ == hint)
        return;
    hint_ = hint;
    emit changed();
}

void TControl::setVisible(bool visible)
{
    if (visible_ == visible)
        return;
    visible_ = visible;
    emit changed();
}

void TControl::setEnabled(bool enabled)
{
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    emit changed();
}

void TButton::click()
{
    if (Enabled())
        emit onClick();
}

void TCheckBox::setChecked(bool checked)
{
    if (checked_ == checked)
        return;
    checked_ = checked;
    emit changed();
}

void TCheckBox::click()
{
    if (!Enabled())
        return;
    // Toggling first means onClick handlers read the new Checked() value.
    setChecked(!checked_);
    emit onClick();
}

void TEdit::setText(const QString& text)
{
    // The cut happens before the comparison: with maxLength_ 3, "ABCDE" stores "ABC", and a later
    // "ABCX" also cuts to "ABC" and emits nothing.
    const QString kept = maxLength_ > 0 ? text.left(maxLength_) : text;
    if (text_ == kept)
        return;
    text_ = kept;
    emit changed();
}

void TEdit::setMaxLength(int length)
{
    maxLength_ = length;
    // Re-applying the current text cuts it to a shorter new limit at once.
    setText(text_);
}

void TComboBox::setItems(const QStringList& items)
{
    items_ = items;
    // An index beyond the new list becomes -1, e.g. 4 with three items; an index still in range is
    // kept, whatever item now sits there.
    if (itemIndex_ >= items_.size())
        itemIndex_ = -1;
    emit changed();
}

void TComboBox::setItem(int index, const QString& text)
{
    if (index < 0 || index >= items_.size() || items_[index] == text)
        return;
    items_[index] = text;
    emit changed();
}

void TComboBox::setItemIndex(int index)
{
    if (index < -1 || index >= items_.size())
        index = -1;
    if (itemIndex_ == index)
        return;
    itemIndex_ = index;
    emit changed();
}

void TComboBox::select(int index)
{
    if (!Enabled())
        return;
    setItemIndex(index);
    // onChange is raised even when the index stays the same, unlike changed().
    emit onChange();
}

void TComboBox::setEditable(bool editable)
{
    editable_ = editable;
    emit changed();
}

void TComboBox::enterText(const QString& text)
{
    const QString entry = text.trimmed();
    if (!editable_ || !Enabled() || entry.isEmpty())
        return;
    if (!items_.contains(entry))
        setItems(QStringList(items_) << entry);
    select(static_cast<int>(items_.indexOf(entry)));
}

void TMemo::append(const QString& line)
{
    lines_ << line;
    if (lines_.size() > maxLines_)
        lines_.remove(0, lines_.size() - maxLines_);
    emit lineAppended(line, autoScroll_);
}

void TMemo::clear()
{
    lines_.clear();
    emit cleared();
}

void TPageControl::setActivePage(TControl* page)
{
    if (active_ == page || (page && !pages_.contains(page)))
        return;
    active_ = page;
    emit activePageChanged(page);
}

TStatusBar::TStatusBar(int panelCount, QObject* parent)
    : QObject(parent)
{
    for (int i = 0; i < panelCount; ++i)
        panels_ << QString();
}

void TStatusBar::setPanel(int index, const QString& text)
{
    if (index < 0 || index >= panels_.size() || panels_[index] == text)
        return;
    panels_[index] = text;
    emit panelChanged(index);
}

}  // namespace korvel
