# shellcheck shell=bash
# Sourced by the cross test: what it needs to know of each Debian
# architecture that dpkg-architecture does not tell.
# architecture ARCH: sets qemu, the qemu-user program that runs ARCH's
# programs on amd64 (empty where amd64 runs them itself), and machine,
# readelf's name for the machine of ARCH's programs.
architecture() {
  case $1 in
    arm64) qemu=qemu-aarch64 machine=AArch64 ;;
    i386) qemu='' machine='Intel 80386' ;;
    armhf | armel) qemu=qemu-arm machine=ARM ;;
    s390x) qemu=qemu-s390x machine='IBM S/390' ;;
    mipsel) qemu=qemu-mipsel machine='MIPS R3000' ;;
    mips64el) qemu=qemu-mips64el machine='MIPS R3000' ;;
    ppc64el) qemu=qemu-ppc64le machine=PowerPC64 ;;
    *) fail "the cross test knows no architecture \"$1\" (tests/cross/architectures.sh)" ;;
  esac
}
