#include "desktop/glib_types.h"

#include <gio/gio.h>

#include <initializer_list>

namespace desktop {

void register_glib_types()
{
    // The class is referenced as well, since initialising a class may
    // register further types (its interfaces and properties).
    for (GType type : { G_TYPE_DBUS_CONNECTION, G_TYPE_DBUS_PROXY, G_TYPE_DBUS_MESSAGE, G_TYPE_CANCELLABLE, G_TYPE_TASK }) {
        g_type_ensure(type);
        g_type_class_unref(g_type_class_ref(type));
    }
}

}
