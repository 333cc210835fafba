#pragma once

#include <openssl/ssl.h>

namespace vornlisk {

// Gives a TLS client context the certificates the system trusts, from where
// each system keeps them: OpenSSL's default paths on POSIX systems
// (trusted_certificates.cpp; /etc/ssl/certs on Debian), the Windows
// certificate store's trusted roots on Windows
// (trusted_certificates_windows.cpp), which the player's own system keeps
// up to date.
void trust_system_certificates(SSL_CTX* context);

}  // namespace vornlisk
