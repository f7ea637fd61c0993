# SPDX-License-Identifier: Apache-2.0
"""Test peers made with the openssl command: a small authority, its certificates and lists, s_server,
and a driver that answers a program through a pseudo-terminal.

Used by the tool tests under tests/tools (they put tests/support on sys.path).
"""
import os
import pty
import re
import select
import signal
import subprocess
import time

_CA_CONFIG = """[ca]
default_ca = ca_section
[ca_section]
database = {work}/index.txt
new_certs_dir = {work}
serial = {work}/serial
crlnumber = {work}/crlnumber
default_md = sha256
policy = policy_any
default_crl_days = 1
unique_subject = no
[policy_any]
commonName = supplied
[leaf_ext]
basicConstraints = CA:FALSE
keyUsage = digitalSignature
extendedKeyUsage = serverAuth
{extra}
"""


def _run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def _key_args(key):
    return ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout", key]


class Authority:
    """An authority in folder work: ca.pem and ca.key, issuing with `openssl ca`."""

    def __init__(self, work, name="Test CA"):
        self.work = work
        os.makedirs(work, exist_ok=True)
        self.cert = os.path.join(work, "ca.pem")
        self.key = os.path.join(work, "ca.key")
        open(os.path.join(work, "index.txt"), "w").close()
        for name_ in ("serial", "crlnumber"):
            with open(os.path.join(work, name_), "w") as f:
                f.write("01\n")
        _run("openssl", "req", "-x509", *_key_args(self.key), "-subj", "/CN=" + name, "-out", self.cert,
             "-days", "2", "-addext", "basicConstraints=critical,CA:TRUE",
             "-addext", "keyUsage=keyCertSign,cRLSign")

    def _config(self, extra=""):
        path = os.path.join(self.work, "ca.cnf")
        with open(path, "w") as f:
            f.write(_CA_CONFIG.format(work=self.work, extra=extra))
        return path

    def issue(self, name, cn, start=None, end=None, crl_url=None):
        """A leaf certificate for cn: (cert path, key path). start/end: YYYYMMDDHHMMSSZ."""
        cert = os.path.join(self.work, name + ".pem")
        key = os.path.join(self.work, name + ".key")
        csr = os.path.join(self.work, name + ".csr")
        _run("openssl", "req", "-new", *_key_args(key), "-subj", "/CN=" + cn, "-out", csr)
        extra = "crlDistributionPoints = URI:" + crl_url if crl_url else ""
        dates = ["-days", "1"]
        if start:
            dates = ["-startdate", start, "-enddate", end]
        _run("openssl", "ca", "-batch", "-config", self._config(extra), "-cert", self.cert, "-keyfile", self.key,
             "-in", csr, "-out", cert, "-extensions", "leaf_ext", "-notext", *dates)
        return cert, key

    def crl(self, path):
        """A current revocation list of the authority (PEM), revoking nothing."""
        _run("openssl", "ca", "-batch", "-config", self._config(), "-cert", self.cert, "-keyfile", self.key,
             "-gencrl", "-out", path)


def self_signed(work, name, cn):
    cert = os.path.join(work, name + ".pem")
    key = os.path.join(work, name + ".key")
    _run("openssl", "req", "-x509", *_key_args(key), "-subj", "/CN=" + cn, "-out", cert, "-days", "1")
    return cert, key


class SServer:
    """openssl s_server -rev on 127.0.0.1 with a certificate, until stop()."""

    def __init__(self, cert, key, log, *options):
        self.log = log
        with open(log, "w") as out:
            self.process = subprocess.Popen(
                ["openssl", "s_server", "-accept", "127.0.0.1:0", "-cert", cert, "-key", key, "-rev", *options],
                stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT)
        self.port = None
        for _ in range(100):
            with open(log) as f:
                found = re.search(r"^ACCEPT 127\.0\.0\.1:(\d+)$", f.read(), re.M)
            if found:
                self.port = found.group(1)
                return
            time.sleep(0.1)
        self.stop()
        raise RuntimeError("s_server did not start")

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()


class Terminal:
    """A program on a pseudo-terminal: what it printed, and answers sent when a text shows."""

    def __init__(self, argv, env, columns=100):
        self.output = b""
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.environ.update(env)
            os.environ["COLUMNS"] = str(columns)
            os.execv(argv[0], argv)

    def _read(self, seconds):
        ready, _, _ = select.select([self.fd], [], [], seconds)
        if not ready:
            return True
        try:
            data = os.read(self.fd, 4096)
        except OSError:
            return False
        self.output += data
        return bool(data)

    def text(self):
        return self.output.decode("utf-8", "replace").replace("\r\n", "\n")

    def expect(self, pattern, after=0, seconds=30):
        """Waits until pattern occurs at or after character offset after; answers its end offset."""
        deadline = time.monotonic() + seconds
        while True:
            found = re.compile(pattern).search(self.text(), after)
            if found:
                return found.end()
            if time.monotonic() > deadline or not self._read(0.2):
                raise AssertionError("no %r in:\n%s" % (pattern, self.text()))

    def send(self, text):
        os.write(self.fd, text.encode())

    def finish(self, seconds=30):
        """Reads to the end; answers the exit code (killing the program after seconds)."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline and self._read(0.2):
            pass
        if time.monotonic() >= deadline:
            os.kill(self.pid, signal.SIGKILL)
        _, status = os.waitpid(self.pid, 0)
        os.close(self.fd)
        return os.waitstatus_to_exitcode(status)
