// The standard transforms written as programs for the filter machine, in the test
// assembler's language (vm_assembler.h). Tests run each through the interpreter and
// compare with the native transform on the same memory and registers; the benchmark
// times the interpreter on the x86 one.
//
// Registers on entry are those a record sets: R0/R1 parameters, R3 = 0x3C000, R4 =
// block length, R6 = the block's position in the output. Scratch variables live at
// 0x3E000 (behind the global area's fixed part, clear of any block the transforms
// accept).
#pragma once

#include <string>

#include "unpack/standard_filters.h"

namespace vm_programs {

// Kinds 1 and 2; jumps selects 0xE9 as well.
inline std::string X86(bool jumps) {
  // For the jump variant, both 0xE8 and 0xE9 fall through to the operand code at hit, and any
  // other byte goes back to loop; for the call-only variant, only 0xE8 falls through. On arrival
  // r1 already points at the operand, one byte past the opcode.
  std::string match = jumps ? R"(
  cmp r0, 0xE8
  jz hit
  cmp r0, 0xE9
  jnz loop
hit:
)"
                            : R"(
  cmp r0, 0xE8
  jnz loop
)";
  // Blocks of 0x3C000 bytes or more, or of 4 bytes or fewer, are left as they are. Opcodes are
  // looked for at offsets 0 to length-5, so the four operand bytes always lie inside the block:
  // with length 10, the last opcode tried is at 5 and its operand fills 6..9. r2 is the operand's
  // file position. A negative operand is changed only if adding r2 makes it non-negative. A
  // non-negative operand below 0x1000000 becomes the operand minus r2: 0x100 at offset 1 with r6 =
  // 0 becomes 0xFF. r3 is used only as scratch. Every match, changed or not, skips its four
  // operand bytes.
  return R"(
  cmp r4, 0x3C000
  jae done
  cmp r4, 4
  jbe done
  mov r5, r4
  sub r5, 4          ; the last opcode examined is the fifth byte from the end
  mov r1, 0
loop:
  cmp r1, r5
  jae done
  movzx r0, [r1]
  inc r1
)" + match + R"(
  mov r2, r1
  add r2, r6         ; position of the operand in the file
  mov r0, [r1]
  test r0, r0
  jns positive
  mov r3, r0
  add r3, r2
  js skip            ; still before the file start
  add r0, 0x1000000
  mov [r1], r0
  jmp skip
positive:
  cmp r0, 0x1000000
  jae skip
  sub r0, r2
  mov [r1], r0
skip:
  add r1, 4
  jmp loop
done:
)";
}

// Blocks of 0x3C000 bytes or more, or of 21 bytes or fewer, are left alone. r6 is shifted into a
// bundle number in r3 first, because the slot calls reuse r6 as a shift. The template is the low 5
// bits of each 16-byte bundle's first byte. Templates below 16 borrow in the subtraction and skip
// the bundle. Otherwise the pair index times three is a bit offset into the packed table: template
// 0x12 gives index 1 and offset 3. The 3-bit mask picks which of the slots at bytes 5, 10 and 15
// (shifts 2, 3, 4) go to patch. patch saves every register with pusha, so the mask in r0 survives
// between calls. Only a slot whose 4-bit opcode field is 5 has its 20-bit target field reduced by
// the bundle number, modulo 2^20. The bits around that field are kept by the inverted mask.
inline const char *kIa64 = R"(
  cmp r4, 0x3C000
  jae done
  cmp r4, 21
  jbe done
  mov r5, r4
  sub r5, 21
  mov r3, r6
  shr r3, 4              ; bundle number in the file
  mov r1, 0
bundle:
  cmp r1, r5
  jae done
  movzx r0, [r1]
  and r0, 0x1F
  sub r0, 16
  jb next
  shr r0, 1              ; the slot masks come in equal pairs: 3 bits each
  mov r2, r0
  add r2, r0
  add r2, r0
  mov r0, 0x104E34       ; masks 4, 6, 0, 7, 4, 0, 4, 0
  shr r0, r2
  and r0, 7
  test r0, 1
  jz slot1
  mov r2, 5
  mov r6, 2
  call patch
slot1:
  test r0, 2
  jz slot2
  mov r2, 10
  mov r6, 3
  call patch
slot2:
  test r0, 4
  jz next
  mov r2, 15
  mov r6, 4
  call patch
next:
  add r1, 16
  inc r3
  jmp bundle
done:
  ret
; r1 bundle, r2 byte of the slot's opcode field (its target field is 3 bytes before),
; r6 the shift of both fields, r3 the bundle number
patch:
  pusha
  add r2, r1
  mov r0, [r2]
  shr r0, r6
  and r0, 15
  cmp r0, 5
  jnz patched
  sub r2, 3
  mov r0, [r2]
  mov r5, r0
  shr r5, r6
  sub r5, r3
  and r5, 0xFFFFF
  shl r5, r6
  mov r4, 0xFFFFF
  shl r4, r6
  not r4
  and r0, r4
  or r0, r5
  mov [r2], r0
patched:
  popa
  ret
)";

// The block length goes to 0x3C020 before the size check, so it is stored even for a block that is
// refused. The output is built at r4..2*r4, which is why blocks of 0x1E000 bytes or more are
// refused. The channel count r5 is the smaller of r0 and r4. Source bytes are read in order, and
// channel c fills r4+c, r4+c+r5, and so on. Each stored byte is the running value less the source
// byte, and the running value restarts at 0 for each channel. With r0 = 2 and r4 = 4, source a b c
// d fills 4 and 6 from a and b, then 5 and 7 from c and d. With r0 = 0 nothing is written.
inline const char *kDelta = R"(
  mov [0x3C020], r4
  cmp r4, 0x1E000
  jae done
  mov r5, r0
  cmp r5, r4
  jb counted
  mov r5, r4
counted:
  mov r1, 0              ; channel
  mov r2, 0              ; source
  mov r3, r4
  add r3, r4
channel:
  cmp r1, r5
  jae done
  mov r6, r4
  add r6, r1
  mov r0, 0
byte:
  cmp r6, r3
  jae next
  sub.b r0, [r2]
  inc r2
  mov.b [r6], r0
  add r6, r5
  jmp byte
next:
  inc r1
  jmp channel
done:
)";

// The input is copied from 0 to r4 onward, with byte 2 as an escape. The pair 2 2 gives a single
// 2, and 2 followed by any other byte gives that byte less 32. Input 'a' 2 'b' gives 'a' 'B', and
// the output length stored at 0x3C01C is 2. Unlike the delta program, this one stores the length
// at 0x3C020 only after a block it accepts.
inline const char *kUpperCase = R"(
  cmp r4, 0x1E000
  jae done
  mov r1, 0
  mov r2, r4
loop:
  cmp r1, r4
  jae finish
  movzx r0, [r1]
  inc r1
  cmp r0, 2
  jnz store
  movzx r0, [r1]
  inc r1
  cmp r0, 2
  jz store
  sub r0, 32
store:
  mov.b [r2], r0
  inc r2
  jmp loop
finish:
  sub r2, r4
  mov [0x3C01C], r2
  mov [0x3C020], r4
done:
)";

// Variables: [0x3E000] red position, [0x3E004] channel.
inline const char *kRgb = R"(
  mov [0x3C020], r4
  cmp r4, 0x1E000
  jae done
  mov [0x3E000], r1
  mov r5, r0
  sub r5, 3              ; W: row width less one pixel
  mov r2, 0              ; source
  mov [0x3E004], 0
channel:
  mov r6, [0x3E004]
  cmp r6, 3
  jae green
  mov r1, r6             ; I
  mov r0, 0              ; V, the last byte of this channel
pixel:
  cmp r1, r4
  jae nextchannel
  mov r3, r1
  sub r3, r5
  mov r6, r3
  sub r6, 3
  js useleft             ; no row above
  add r3, r4
  movzx r6, [r3]         ; U, above
  sub r3, 3
  movzx r3, [r3]         ; L, above left
  push r1
  push r2
  push r4
  mov r1, r6
  sub r1, r3
  test r1, r1
  jns absa
  neg r1
absa:                    ; pa = |U - L|
  mov r2, r0
  sub r2, r3
  test r2, r2
  jns absb
  neg r2
absb:                    ; pb = |V - L|
  mov r4, r0
  add r4, r6
  sub r4, r3
  sub r4, r3
  test r4, r4
  jns absc
  neg r4
absc:                    ; pc = |V + U - 2L|
  cmp r1, r2
  ja notleft
  cmp r1, r4
  ja notleft
  mov r3, r0
  jmp chosen
notleft:
  cmp r2, r4
  ja chosen              ; L stays in r3
  mov r3, r6
chosen:
  pop r4
  pop r2
  pop r1
  jmp apply
useleft:
  mov r3, r0
apply:
  movzx r6, [r2]
  inc r2
  sub r3, r6
  and r3, 0xFF
  mov r0, r3
  mov r6, r4
  add r6, r1
  mov.b [r6], r0
  add r1, 3
  jmp pixel
nextchannel:
  inc [0x3E004]
  jmp channel
green:
  cmp r4, 2
  jbe done
  mov r1, [0x3E000]
  mov r5, r4
  sub r5, 2
addgreen:
  cmp r1, r5
  jae done
  mov r2, r4
  add r2, r1
  movzx r0, [r2+1]
  add.b [r2], r0
  add.b [r2+2], r0
  add r1, 3
  jmp addgreen
done:
)";

// Variables from 0x3E000: B, delta, K1, K2, K3, D1, D2, D3 (0x3E000..0x3E01C), sums
// S0..S6 (0x3E020..0x3E038), sample count n (0x3E03C), channel (0x3E040), source
// (0x3E044), stride (0x3E048), I (0x3E04C).
inline const char *kAudio = R"(
  mov [0x3C020], r4
  cmp r4, 0x1E000
  jae done
  mov r5, r0
  cmp r5, r4
  jb counted
  mov r5, r4
counted:
  mov [0x3E048], r5
  mov [0x3E044], 0
  mov [0x3E040], 0
channel:
  mov r1, [0x3E040]
  cmp r1, [0x3E048]
  jae done
  mov [0x3E04C], r1
  mov r2, 0x3E000
clear:
  mov [r2], 0
  add r2, 4
  cmp r2, 0x3E040
  jb clear
sample:
  mov r1, [0x3E04C]
  cmp r1, r4
  jae nextchannel
  mov [0x3E01C], [0x3E018]
  mov r0, [0x3E004]
  sub r0, [0x3E014]
  mov [0x3E018], r0
  mov [0x3E014], [0x3E004]
  mov r0, [0x3E000]
  shl r0, 3
  mov r2, [0x3E008]
  mul r2, [0x3E014]
  add r0, r2
  mov r2, [0x3E00C]
  mul r2, [0x3E018]
  add r0, r2
  mov r2, [0x3E010]
  mul r2, [0x3E01C]
  add r0, r2
  shr r0, 3
  and r0, 0xFF           ; the prediction
  mov r3, [0x3E044]
  movzx r2, [r3]         ; the coded byte
  inc [0x3E044]
  sub r0, r2
  and r0, 0xFF
  mov r3, r4
  add r3, r1
  mov.b [r3], r0
  mov r3, r0
  sub r3, [0x3E000]
  movsx r3, r3
  mov [0x3E004], r3
  mov [0x3E000], r0
  movsx r2, r2
  shl r2, 3              ; D
  mov r0, r2
  mov r6, 0x3E020
  call accumulate
  mov r0, r2
  sub r0, [0x3E014]
  mov r6, 0x3E024
  call accumulate
  mov r0, r2
  add r0, [0x3E014]
  mov r6, 0x3E028
  call accumulate
  mov r0, r2
  sub r0, [0x3E018]
  mov r6, 0x3E02C
  call accumulate
  mov r0, r2
  add r0, [0x3E018]
  mov r6, 0x3E030
  call accumulate
  mov r0, r2
  sub r0, [0x3E01C]
  mov r6, 0x3E034
  call accumulate
  mov r0, r2
  add r0, [0x3E01C]
  mov r6, 0x3E038
  call accumulate
  test [0x3E03C], 31
  jnz adapted
  mov r1, 0              ; the smallest sum: index r1, value r2
  mov r2, [0x3E020]
  mov r3, 1
  mov r6, 0x3E024
find:
  cmp [r6], r2
  jae notless
  mov r1, r3
  mov r2, [r6]
notless:
  inc r3
  add r6, 4
  cmp r3, 7
  jb find
  mov r6, 0x3E020
zero:
  mov [r6], 0
  add r6, 4
  cmp r6, 0x3E03C
  jb zero
  test r1, r1
  jz adapted
  mov r6, r1
  dec r6
  shr r6, 1
  shl r6, 2
  add r6, 0x3E008        ; the weight of this sum
  test r1, 1
  jz increase
  mov r0, [r6]
  add r0, 16
  js adapted
  dec [r6]
  jmp adapted
increase:
  mov r0, [r6]
  sub r0, 16
  jns adapted
  inc [r6]
adapted:
  inc [0x3E03C]
  mov r1, [0x3E04C]
  add r1, [0x3E048]
  mov [0x3E04C], r1
  jmp sample
nextchannel:
  inc [0x3E040]
  jmp channel
done:
  ret
accumulate:              ; [r6] += |r0|
  test r0, r0
  jns positive
  neg r0
positive:
  add [r6], r0
  ret
)";

// The program of a standard kind.
inline std::string ForKind(uint32_t kind) {
  // The text is built fresh on each call. The X86 kinds differ only in whether 0xE9 is matched as
  // well as 0xE8.
  switch (kind) {
    case X86Call: return X86(false);
    case X86CallJump: return X86(true);
    case Ia64Branch: return kIa64;
    case RgbImage: return kRgb;
    case AudioPredict: return kAudio;
    case DeltaChannels: return kDelta;
    case UpperCase: return kUpperCase;
    // Any other kind has no program here and gives an empty string.
    default: return "";
  }
}

}  // namespace vm_programs
