/*
 * Gives a line edit the read-only look by copying each colour group's Window colour into its Base
 * colour. The field then keeps that look when it is active, inactive or disabled.
 */
#include "common/ui/FieldLook.h"

#include <QLineEdit>
#include <QPalette>

namespace FieldLook {

void setReadOnly(QLineEdit *edit)
{
    edit->setReadOnly(true);
    QPalette palette = edit->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, palette.color(group, QPalette::Window));
    edit->setPalette(palette);
}

} // namespace FieldLook
