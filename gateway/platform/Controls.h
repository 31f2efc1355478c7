#pragma once
// The controls of a form as small models without widgets. A form owns them as QObject
// children; gateway/ui renders them with Qt Widgets and forwards user actions to them,
// and a headless run or a test drives the very same objects.
//
// Every control may carry a text number: applying a language sets its caption from the
// language file's key n and, for the kinds that show one, its hint from key n + 1.

#include <QObject>
#include <QStringList>

namespace korvel {

class TControl : public QObject {
    Q_OBJECT
public:
    enum class Kind { Label, Button, CheckBox, GroupBox, RadioGroup, TabSheet, Edit, ComboBox, Memo, Image };

    TControl(Kind kind, const QString& name, int textNumber, QObject* parent);

    Kind kind() const { return kind_; }
    int TextNumber() const { return textNumber_; }
    // Buttons, check boxes, group boxes and radio groups take a hint from n + 1.
    bool takesHint() const;

    const QString& Caption() const { return caption_; }
    void setCaption(const QString& caption);
    const QString& Hint() const { return hint_; }
    void setHint(const QString& hint);
    bool Visible() const { return visible_; }
    void setVisible(bool visible);
    bool Enabled() const { return enabled_; }
    void setEnabled(bool enabled);

signals:
    void changed();

private:
    Kind kind_;
    int textNumber_;
    QString caption_;
    QString hint_;
    bool visible_ = true;
    bool enabled_ = true;
};

class TLabel : public TControl {
    Q_OBJECT
public:
    TLabel(const QString& name, int textNumber, QObject* parent)
        : TControl(Kind::Label, name, textNumber, parent)
    {
    }
};

class TButton : public TControl {
    Q_OBJECT
public:
    TButton(const QString& name, int textNumber, QObject* parent, Kind kind = Kind::Button)
        : TControl(kind, name, textNumber, parent)
    {
    }
    // A user's click: ignored while disabled, as the widget would.
    void click();
signals:
    void onClick();
};

class TCheckBox : public TControl {
    Q_OBJECT
public:
    TCheckBox(const QString& name, int textNumber, QObject* parent)
        : TControl(Kind::CheckBox, name, textNumber, parent)
    {
    }
    bool Checked() const { return checked_; }
    // Program side: changes the state without a click event.
    void setChecked(bool checked);
    // A user's click: toggles, then raises onClick.
    void click();
signals:
    void onClick();

private:
    bool checked_ = false;
};

class TEdit : public TControl {
    Q_OBJECT
public:
    TEdit(const QString& name, int textNumber, QObject* parent)
        : TControl(Kind::Edit, name, textNumber, parent)
    {
    }
    const QString& Text() const { return text_; }
    // Longer text is cut, by the user's typing and by setText alike; 0 is no limit.
    void setText(const QString& text);
    int MaxLength() const { return maxLength_; }
    void setMaxLength(int length);

private:
    QString text_;
    int maxLength_ = 0;
};

// A drop-down list or a radio group: items and the selected index (-1 for none).
class TComboBox : public TControl {
    Q_OBJECT
public:
    TComboBox(const QString& name, int textNumber, QObject* parent, Kind kind = Kind::ComboBox)
        : TControl(kind, name, textNumber, parent)
    {
    }
    const QStringList& Items() const { return items_; }
    void setItems(const QStringList& items);
    void setItem(int index, const QString& text);
    int ItemIndex() const { return itemIndex_; }
    void setItemIndex(int index);
    QString Text() const { return itemIndex_ >= 0 && itemIndex_ < items_.size() ? items_[itemIndex_] : QString(); }
    // A user's choice: selects, then raises onChange.
    void select(int index);
    // A field that also takes a typed entry (a device path no enumeration lists).
    bool Editable() const { return editable_; }
    void setEditable(bool editable);
    // A typed entry: added to the items when new, then chosen as by select().
    void enterText(const QString& text);
signals:
    void onChange();

private:
    QStringList items_;
    int itemIndex_ = -1;
    bool editable_ = false;
};

// A multi-line text box that is only appended to. Keeps at most maxLines lines, dropping
// the oldest, so a monitor left on for days does not grow without bound.
class TMemo : public TControl {
    Q_OBJECT
public:
    TMemo(const QString& name, int textNumber, QObject* parent, int maxLines = 5000)
        : TControl(Kind::Memo, name, textNumber, parent)
        , maxLines_(maxLines)
    {
    }
    const QStringList& Lines() const { return lines_; }
    QString Text() const { return lines_.join(QLatin1Char('\n')); }
    void append(const QString& line);
    void clear();
    // While suspended the view keeps its place (no scrolling to the new line).
    bool AutoScroll() const { return autoScroll_; }
    void setAutoScroll(bool on) { autoScroll_ = on; }
signals:
    void lineAppended(const QString& line, bool scroll);
    void cleared();

private:
    QStringList lines_;
    int maxLines_;
    bool autoScroll_ = true;
};

// Pages of a page control, in order, and the active one.
class TPageControl : public QObject {
    Q_OBJECT
public:
    explicit TPageControl(QObject* parent)
        : QObject(parent)
    {
    }
    void addPage(TControl* page) { pages_ << page; }
    const QList<TControl*>& pages() const { return pages_; }
    TControl* ActivePage() const { return active_; }
    void setActivePage(TControl* page);
signals:
    void activePageChanged(TControl* page);

private:
    QList<TControl*> pages_;
    TControl* active_ = nullptr;
};

// Panels of a status bar: texts by index.
class TStatusBar : public QObject {
    Q_OBJECT
public:
    TStatusBar(int panelCount, QObject* parent);
    int panelCount() const { return static_cast<int>(panels_.size()); }
    QString panel(int index) const { return index >= 0 && index < panels_.size() ? panels_[index] : QString(); }
    void setPanel(int index, const QString& text);
signals:
    void panelChanged(int index);

private:
    QStringList panels_;
};

}  // namespace korvel
