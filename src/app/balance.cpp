#include "app/app.h"
namespace eg {
int runBalance(const AppOptions&) { return 2; }
}
