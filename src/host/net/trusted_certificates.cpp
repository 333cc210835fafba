/*
 * Lets a TLS context find trusted certificates through OpenSSL's default paths.
 */
#include "host/net/trusted_certificates.h"

namespace vornlisk {

void trust_system_certificates(SSL_CTX* context) { SSL_CTX_set_default_verify_paths(context); }

}  // namespace vornlisk
