#include "app/NumberEdit.h"

#include "app/NumberText.h"
#include "curves/NarrowText.h"

void CNumberEdit::SetValue(double v)
{
    if (!IsCreated())
        return;
    SetWindowText(FormatSignificant(v, Digits)); // runs OnChange: Value = the shown number
    UpdateNow();
    if (BoundTarget)
        *BoundTarget = v;
}

void CNumberEdit::Bind(double* target, bool storeNow)
{
    BoundTarget = target;
    if (!target)
        return;
    if (storeNow)
        *target = Value;
    else
        SetValue(*target);
}

void CNumberEdit::OnChange()
{
    const WideText text = GetWindowText();
    const std::string narrow = NarrowText(text);
    NumberFieldChange c = ReadNumberField(narrow);
    if (!c.converted)
        return; // "", "-", "." or "e": a number may still follow

    Value = c.value;
    if (BoundTarget)
        *BoundTarget = c.value;
    ConversionEnd = c.cut ? c.keptLength : narrow.size();
    if (c.cut) {
        // The cut text is a whole number or empty, so the handling that this
        // runs once more ends there.
        SetWindowText(text.substr(0, c.keptLength));
        const int end = GetTextLength();
        SetSelection(end, end);
        ScrollCaret();
    }
}

void CNumberEdit::OnPenDown(Point p, unsigned flags)
{
    SetFocus();
    if (OrthonormalEnd)
        OrthonormalEnd();
    CEditField::OnPenDown(p, flags);
}

void CNumberEdit::OnKeyDown(int virtualKey, bool repeat, unsigned flags)
{
    if (OrthonormalEnd)
        OrthonormalEnd();
    CEditField::OnKeyDown(virtualKey, repeat, flags);
}

void CNumberEdit::Commit()
{
    if (Committed)
        Committed();
}

void CNumberEdit::OnKillFocus()
{
    CEditField::OnKillFocus();
    Commit();
}
