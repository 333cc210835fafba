#include <windows.h>
// After windows.h, which it needs.
#include <openssl/x509.h>
#include <wincrypt.h>

#include "host/net/trusted_certificates.h"

namespace vornlisk {

// OpenSSL on Windows has no certificate folder of the system's: every root
// the Windows store trusts goes into the context's own store.
void trust_system_certificates(SSL_CTX* context) {
    const HCERTSTORE roots = CertOpenSystemStoreW(0, L"ROOT");
    if (roots == nullptr) return;
    X509_STORE* store = SSL_CTX_get_cert_store(context);
    for (PCCERT_CONTEXT certificate = CertEnumCertificatesInStore(roots, nullptr); certificate != nullptr;
         certificate = CertEnumCertificatesInStore(roots, certificate)) {
        const unsigned char* encoded = certificate->pbCertEncoded;
        X509* x509 = d2i_X509(nullptr, &encoded, static_cast<long>(certificate->cbCertEncoded));
        if (x509 == nullptr) continue;
        X509_STORE_add_cert(store, x509);
        X509_free(x509);
    }
    CertCloseStore(roots, 0);
}

}  // namespace vornlisk
