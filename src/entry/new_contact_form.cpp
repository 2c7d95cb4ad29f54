#include "entry/new_contact_form.h"
namespace duv {
void NewContactForm(Context&) {}
}  // namespace duv
