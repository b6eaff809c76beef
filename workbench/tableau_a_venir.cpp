// Commands of the menus whose work is not built yet: the items exist, so the
// menus read as they will, and choosing one does nothing.
#include "workbench/tableau.h"

void TForm1::MenuImpressionTelQuelClick() {}
void TForm1::MenuImpressionOrigineClick() {}
void TForm1::MenuImpressionViergeClick() {}
void TForm1::MenuModeEmploiClick() {}
void TForm1::MenuConfigClavierClick() {}
void TForm1::MenuParametresClick() {}
void TForm1::MenuTelechargerClick() {}
void TForm1::MenuAproposClick() {}
