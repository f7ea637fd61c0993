#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""palisar connect --tls 117 --verify --crl fetching the revocation list from a local HTTP server:
on a terminal (a pseudo-terminal, progress on stderr) and unattended, served and missing (404).

Usage: palisar_crl.py PALISAR HTTPSERVER
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import clipki  # noqa: E402

INVALID_POINT = "CRL Distribution point is invalid"


def app_dir(work, name, ca):
    app = os.path.join(work, name)
    os.makedirs(os.path.join(app, "security/certificates/trustedCAs"))
    shutil.copy(ca.cert, os.path.join(app, "security/certificates/trustedCAs/X509CertDB.mep"))
    return app


def crl_files(app):
    return sorted(os.path.relpath(p, app) for p in glob.glob(app + "/security/certificates/crls/**", recursive=True)
                  if os.path.isfile(p))


def requests(log):
    if not os.path.exists(log):
        return []
    with open(log) as f:
        lines = f.read().splitlines()
    open(log, "w").close()
    return lines


def main():
    palisar, httpserver = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp()
    servers = []
    site = os.path.join(work, "site")
    os.makedirs(site)
    log = os.path.join(work, "requests.log")
    http = subprocess.Popen([sys.executable, httpserver, site, log], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            text=True)
    try:
        base = "http://127.0.0.1:%s/" % http.stdout.readline().strip()
        ca = clipki.Authority(os.path.join(work, "ca"))
        ca.crl(os.path.join(site, "ca.crl"))
        served = clipki.SServer(*ca.issue("served", "localhost", crl_url=base + "ca.crl"),
                                os.path.join(work, "served.log"))
        hanging = clipki.SServer(*ca.issue("hanging", "localhost", crl_url=base + "hang/ca.crl"),
                                 os.path.join(work, "hanging.log"))
        servers.append(hanging)
        missing = clipki.SServer(*ca.issue("missing", "localhost", crl_url=base + "absent.crl"),
                                 os.path.join(work, "missing.log"))
        servers += [served, missing]

        print("== on a terminal, the list is served")
        app = app_dir(work, "terminal", ca)
        term = clipki.Terminal([palisar, "connect", "localhost", served.port, "--tls", "117", "--verify", "--crl"],
                               {"VESK_APP_DIR": app})
        at = term.expect(r"\r" + base + r"ca\.crl  .*bytes")  # the progress line, redrawn in place
        at = term.expect(r"CRL: ca\.crl, containing \d+ bytes, downloaded in", at)
        at = term.expect(r"SSL established", at)
        term.expect(r"status 0, problem code 0", at)
        term.send("abc\n")
        term.expect(r"cba", at)
        term.send("\x04")
        code = term.finish()
        print(term.text())
        assert code == 0, code
        assert requests(log) == ["GET /ca.crl 200"], "exactly one request"
        files = crl_files(app)
        assert any(f.endswith("/ca.crl") and "/temp/" not in f for f in files), files
        listed = subprocess.run([palisar, "crl", "list"], capture_output=True, text=True, timeout=60,
                                env=dict(os.environ, VESK_APP_DIR=app))
        print(listed.stdout, listed.stderr)
        assert listed.returncode == 0, listed.returncode
        assert "/ca.crl\n  issuer \"CN=Test CA\", last update " in listed.stdout, listed.stdout
        assert ", 0 revoked" in listed.stdout

        print("== crl fetch and crl list")
        app = app_dir(work, "commands", ca)
        os.makedirs(os.path.join(app, "security/certificates/other"))
        with open(os.path.join(app, "security/certificates/other/X509CertDB.mep"), "w") as other:
            for leaf in ("served", "missing"):
                with open(os.path.join(work, "ca", leaf + ".pem")) as f:
                    other.write(f.read())
        for argv, want, request, text in (
                (["crl", "list"], 0, None, "0 files"),
                (["crl", "fetch", "other", "0"], 0, "GET /ca.crl 200", "fetched the revocation list of \"CN=Test CA\""),
                (["crl", "fetch", "other", "1"], 1, "GET /absent.crl 404", INVALID_POINT),
                (["crl", "fetch", "other", "2"], 1, None, "no certificate 2"),
                (["crl", "fetch", "others", "0"], 2, None, "Usage: palisar crl fetch"),
                (["crl", "list"], 0, None, "1 file")):
            run = subprocess.run([palisar, *argv], capture_output=True, text=True, timeout=60,
                                 env=dict(os.environ, VESK_APP_DIR=app))
            print(" ".join(argv), "->", run.returncode, run.stdout, run.stderr)
            assert run.returncode == want, run.returncode
            assert text in run.stdout + run.stderr, text
            assert requests(log) == ([request] if request else [])
        assert all("/temp/" not in f or f.endswith("ca.crl") for f in crl_files(app)), crl_files(app)

        # A download that does not come is cancelled from the terminal, by "c" or Ctrl-C:
        # nothing is stored, and the verification goes on without the list.
        for key in ("c", "\x03"):
            print("== on a terminal, the download is cancelled with %r" % key)
            app = app_dir(work, "cancel%d" % ord(key), ca)
            term = clipki.Terminal([palisar, "connect", "localhost", hanging.port, "--tls", "117", "--verify",
                                    "--crl"], {"VESK_APP_DIR": app})
            at = term.expect(r"hang/ca\.crl  .*bytes")
            term.send(key)
            at = term.expect(r"Cancelled\.", at)
            at = term.expect(r"== Security Alert ==", at)
            term.expect(r"Co\(n\)tinue  \[\(C\)ancel\]  \(S\)how Certificate \? ", at)
            term.send("c\n")
            code = term.finish()
            print(term.text())
            assert code == 1, code
            assert crl_files(app) == [], crl_files(app)
        requests(log)

        for name, server, want, request in (
                ("unattended, the list is served", served, 0, "GET /ca.crl 200"),
                ("unattended, notified, the list is served", served, 0, "GET /ca.crl 200"),
                ("unattended, the list is missing", missing, 1, "GET /absent.crl 404"),
                ("on a pipe, the list is missing", missing, 1, "GET /absent.crl 404")):
            print("==", name)
            app = app_dir(work, name.replace(" ", "_").replace(",", ""), ca)
            argv = [palisar, "connect", "localhost", server.port, "--tls", "117", "--verify", "--crl"]
            if "unattended" in name:
                argv.append("--unattended")
            if "notified" in name:
                argv.append("--notify")
            run = subprocess.run(argv, input="abc\n", capture_output=True, text=True, timeout=60,
                                 env=dict(os.environ, VESK_APP_DIR=app))
            print(run.stderr)
            assert run.returncode == want, run.returncode
            got = requests(log)
            # A list that cannot be had is asked for again once, as the verification retries.
            assert got and all(r == request for r in got) and len(got) <= 2, got
            if want == 0:
                assert run.stdout == "cba\n", run.stdout
                assert "SSL established" in run.stderr
            else:
                assert INVALID_POINT in run.stderr, "the download's own message"
                assert "SSL failure" in run.stderr
                assert crl_files(app) == [], "a failed download leaves no file: %s" % crl_files(app)
        print("palisar connect --crl: all passed")
    finally:
        for server in servers:
            server.stop()
        http.stdin.close()
        http.wait(timeout=30)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
