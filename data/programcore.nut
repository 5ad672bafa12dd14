// The flash programming procedure. A flash board script (run with dofile)
// describes one board: see "Programming flash boards" in docs/board-scripts.md.
//
// Both entries get the job d, the board script's path, the image's mapper,
// then for the program ROM and the character ROM: the transfer mode, the
// image memory's size and the chip's capacity.

const mode_empty = 0;   // this chip is left alone
const mode_top = 1;     // the image once, from the chip's start
const mode_bottom = 2;  // the image once, ending at the end of the board's area
const mode_full = 3;    // the board's whole area, the image repeated to fill it

// The banks [first, end) of the chip that a transfer mode programs.
function transfer_banks(name, flash, mode, size, capacity)
{
	if (mode == mode_empty || size == 0) {
		return { first = 0, end = 0 };
	}
	local area = capacity < flash.size_max ? capacity : flash.size_max;
	if (size > area) {
		throw format("%s: the image (0x%06x bytes) is larger than the board's flash area (0x%06x bytes)",
			name, size, area);
	}
	local bank = flash.banksize;
	switch (mode) {
	case mode_top:
		return { first = 0, end = size / bank };
	case mode_bottom:
		return { first = (area - size) / bank, end = area / bank };
	default:
		return { first = 0, end = area / bank };
	}
}

// Each chip is programmed by its own script thread; program_main runs both
// at the same time, waking a thread when its chip has finished a request.
function program_procedure(d, cpu_mode, cpu_size, cpu_capacity, ppu_mode, ppu_size, ppu_capacity)
{
	local cpu = transfer_banks("program ROM", board.cpu_flash, cpu_mode, cpu_size, cpu_capacity);
	local ppu = { first = 0, end = 0 };
	if ("ppu_flash" in board) {
		ppu = transfer_banks("character ROM", board.ppu_flash, ppu_mode, ppu_size, ppu_capacity);
	} else if (ppu_mode != mode_empty && ppu_size > 0) {
		throw "this board has no character ROM flash";
	}
	flash_setup(d);
	if (cpu.end > cpu.first) {
		cpu_erase(d);
	}
	if (ppu.end > ppu.first) {
		ppu_erase(d);
	}
	erase_wait(d);
	local cpu_thread = newthread(cpu_transfer);
	local ppu_thread = newthread(("ppu_transfer" in getroottable()) ? ppu_transfer : function(d, first, end, banksize) {});
	cpu_thread.call(d, cpu.first, cpu.end, board.cpu_flash.banksize);
	ppu_thread.call(d, ppu.first, ppu.end, ("ppu_flash" in board) ? board.ppu_flash.banksize : 0);
	program_main(d, cpu_thread, ppu_thread);
}

function testrun(d, script, mapper, cpu_mode, cpu_size, cpu_capacity, ppu_mode, ppu_size, ppu_capacity)
{
	dofile(script, true);
	if (!("cpu_flash" in board)) {
		throw "this board script cannot program flash (board.cpu_flash)";
	}
	if (("vram_mirrorfind" in board) && board.vram_mirrorfind) {
		vram_mirrorfind(d);
	}
	program_procedure(d, cpu_mode, cpu_size, cpu_capacity, ppu_mode, ppu_size, ppu_capacity);
}

function program(d, script, mapper, cpu_mode, cpu_size, cpu_capacity, ppu_mode, ppu_size, ppu_capacity)
{
	dofile(script, true);
	program_procedure(d, cpu_mode, cpu_size, cpu_capacity, ppu_mode, ppu_size, ppu_capacity);
}
