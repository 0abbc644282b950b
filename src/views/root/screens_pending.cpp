// The screens whose views are not written yet: each draws nothing. A view
// that lands removes its definition from here (see screens.h).

#include "views/root/screens.h"

namespace ui {

}
