// MVB application layer: bringing the interface device up, setting up a
// process-data port, reading a sink port, writing a source port, stopping.
#ifndef CABDISPLAY_BUS_MVBAPP_H
#define CABDISPLAY_BUS_MVBAPP_H

extern unsigned char bus_id;
extern unsigned char* p_bus_ctrl;
extern unsigned short usdc;                  // the display's device configuration (0xD099 once up)
extern unsigned short sv_device_config;
extern unsigned short sv_device_config_put;  // device check: value written
extern unsigned short sv_device_config_get;  // device check: value read back
extern unsigned short uspc;                  // port configuration word being sent
extern unsigned short pd_port_address;
extern unsigned char pd_port_status;         // status byte of the last port read
extern unsigned short pd_port_freshness;     // freshness word of the last port read
extern int mvb_error;                        // 1 after a failed port read or write
extern int mvb_status;                       // status of the last port read or write

const unsigned short mvb_device_address = 153;
// The display's device configuration: lines A and B, LED, address 153.
const unsigned short mvb_own_device_config = 0xD099;
// A device configuration read back as the display's own: a working device
// answers the bus-administrator enable bit clear, which the display's has
// clear anyway.
bool mvb_device_config_is_own(unsigned short config);
const unsigned short mvb_check_value = 0x3F3F;
const unsigned short mvb_check_answer = 0x1F3F;

// 0, or 1 when sending the final device configuration failed.
int init_mvb_app();
int stop_mvb_app();
int mue_app_init_device(unsigned char* p_bus_ctrl);
int mue_app_init_port(unsigned char* p_bus_ctrl, unsigned short config);
// The steps of the device set-up, also used to configure a device again
// while the display runs:
// judges sv_device_config_get as the answer to the check value: 0, or 2
// after the "ERROR: 3" or "ERROR: 4" lines;
int mue_app_judge_check();
// says that the check value was not read back: the "ERROR: 2" lines;
void mue_app_say_check_unanswered(int status);
// configures the port addresses from..to-1 as 2-byte sinks (the port
// reset); the first failing address ends it with its status;
int mue_app_reset_ports(unsigned char* p_bus_ctrl, unsigned from, unsigned to);
// sends the display's own device configuration (usdc, 0xD099).
int mue_app_put_own_config();
int mue_app_stop();

// Size code of a port size in bytes; -1 above 32.
int fc_from_portsize(int size);
// Reads a sink port and exchanges the bytes of every word of the buffer;
// a size the command refuses (odd, or above 32) leaves the buffer untouched.
void mvb_read_port(unsigned short port, unsigned short size, unsigned short* buffer);
int mvb_write_port(unsigned short port, unsigned short size, const unsigned short* buffer);

// The two bytes of a word exchanged.
unsigned short NIBBLESET(unsigned short value);
// value / 16.
unsigned short PORT_DATA_ARRAY(unsigned short value);

#endif
