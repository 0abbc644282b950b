#include "records/account.h"
#include "records/read_paths.h"

#include <ostream>

namespace records {

template struct TextPath<UserInfo>;
template struct TextPath<LoginResponse>;

void PrintTo(LoginResponse const& response, std::ostream* out)
{
    // Only the account id: the name and e-mail address are personal data and
    // the token is a credential, and none of them helps to tell two replies
    // apart in a test report.
    *out << "LoginResponse { token: <redacted>, user: " << response.user.id << " }";
}

}
