#!/usr/bin/python3
"""A Sparkplug B host application for the plant link's tests: subscribes to spBv1.0/# on the
broker, decodes every payload with the generated protobuf module and prints one JSON line per
message on standard output. Lines on standard input send commands:
  rebirth GROUP EDGE            Node Control/Rebirth on the node's NCMD topic
  dcmd GROUP EDGE DEVICE NAME   a device command setting metric NAME true
  ncmd GROUP EDGE NAME          a node command setting metric NAME true
It prints {"ready": true} once its subscription is acknowledged."""

import argparse
import json
import sys
import threading
import time

import paho.mqtt.client as mqtt

import sparkplug_b_pb2 as spb

VALUE_FIELDS = ("int_value", "long_value", "float_value", "double_value", "boolean_value", "string_value")


def out(obj):
    try:
        sys.stdout.write(json.dumps(obj) + "\n")
        sys.stdout.flush()
    except (BrokenPipeError, ValueError):
        pass  # the test has stopped reading: it is ending


def metric_json(m):
    value = None
    kind = m.WhichOneof("value")
    if kind in VALUE_FIELDS:
        value = getattr(m, kind)
    return {"name": m.name, "datatype": m.datatype, "value": value, "value_field": kind,
            "is_null": m.is_null, "historical": m.is_historical,
            "timestamp": m.timestamp if m.HasField("timestamp") else None}


def on_message(client, userdata, msg):
    received = time.time() * 1000.0
    entry = {"topic": msg.topic, "received_ms": received, "retain": bool(msg.retain)}
    parts = msg.topic.split("/")
    entry["type"] = parts[2] if len(parts) > 2 else ""
    try:
        payload = spb.Payload()
        payload.ParseFromString(msg.payload)
        entry["seq"] = payload.seq if payload.HasField("seq") else None
        entry["timestamp"] = payload.timestamp
        entry["metrics"] = [metric_json(m) for m in payload.metrics]
    except Exception as e:  # a payload that is not Sparkplug B is reported, not fatal
        entry["error"] = str(e)
    out(entry)


def command(client, words):
    payload = spb.Payload()
    payload.timestamp = int(time.time() * 1000)
    if words[0] == "rebirth":
        topic = "spBv1.0/%s/NCMD/%s" % (words[1], words[2])
        name = "Node Control/Rebirth"
    elif words[0] == "dcmd":
        topic = "spBv1.0/%s/DCMD/%s/%s" % (words[1], words[2], words[3])
        name = " ".join(words[4:])
    elif words[0] == "ncmd":
        topic = "spBv1.0/%s/NCMD/%s" % (words[1], words[2])
        name = " ".join(words[3:])
    else:
        out({"error": "unknown command " + words[0]})
        return
    m = payload.metrics.add()
    m.name = name
    m.datatype = spb.Boolean
    m.boolean_value = True
    client.publish(topic, payload.SerializeToString(), qos=0)
    out({"sent": topic})


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--user", default="")
    parser.add_argument("--password", default="")
    parser.add_argument("--ca", default="")
    parser.add_argument("--client-id", default="")
    args = parser.parse_args()

    # A named client keeps its session on the broker (as a plant's SCADA does): QoS 1 messages
    # published while it is away wait for it.
    client_id = args.client_id or "host-app-%d" % time.time_ns()
    client = mqtt.Client(client_id=client_id, clean_session=not args.client_id)
    client.reconnect_delay_set(min_delay=1, max_delay=1)
    if args.user:
        client.username_pw_set(args.user, args.password)
    if args.ca:
        client.tls_set(ca_certs=args.ca)
    client.on_message = on_message
    client.on_subscribe = lambda c, u, mid, qos: out({"ready": True})
    client.on_connect = lambda c, u, flags, rc: c.subscribe("spBv1.0/#", qos=1) if rc == 0 else out({"connect_rc": rc})
    client.connect(args.host, args.port, keepalive=30)
    client.loop_start()
    for line in sys.stdin:
        words = line.split()
        if words:
            command(client, words)
    client.loop_stop()


if __name__ == "__main__":
    main()
