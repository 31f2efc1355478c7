#pragma once
// The life of an order at a dispensing point, and the function that makes each step.
// Everything runs on the main thread of TFormMain.
//
//   device asks (AUFTRAGSABFRAGE)                        ListViewOrderRequest row,
//        |                                               order queried in the network
//        v
//   release check (AuftragsfreigabePruefen: update end or TimerOrderRequest 15 s)
//        |-- no position, wrong quality, order busy --> refused (AuftragsfreigabeAblehnen)
//        |                                              request row removed, device told
//        v
//   "A" released  (ReleaseRequestRecord: network order set 'A', ListViewActiveOrders row;
//        |         AuftragsfreigabeFreigeben answers the device)
//        |-- never started, older than 30 s --> row deleted (ListViewActiveOrdersCleanUp)
//        |-- same point and device released again --> row replaced (ListViewActiveOrdersReplace)
//        v
//   "D" running   (DVX_ORDER_ACTIV; DVX_ORDER_AMOUNT keeps the running quantity)
//        |-- controller lost (DVX_LOST_INTERRUPT_ORDER) ----------.
//        |-- no end after 60 s (ListViewActiveOrdersCleanUp) -----|  interrupted: the
//        v                                                        v  quantity it has
//   "R" finished, result owed  (RVL_ORDER_MESSAGE: end report; "R" rows stay through a
//        |                      new release and survive restarts in "Orderlist.dat")
//        |   the database row: RVL_ORDER_MESSAGE -> storage worker; the device is cleared
//        |   only once it is durable and the lists saved before it are written (whenStored)
//        |-- network away --> stays "R"; TimerRVLMelden / the connection watch set
//        |                    PROG_START; the next polling cycle runs OrderRVLnetworkSenden
//        v
//   reported      (DeliverOwedResults plans it; once the plan is on disk SendPlannedRows has
//        |         ReportResult send document and order update;
//        |         FinishDeliveredRow keeps it in ListViewSentResults, notes it in
//        |         ListViewReportedResults, removes the row)
//        |-- restart: every sent row is "R" again with its plan (RestoreSentResults); the
//        |   network's IST tells whether it arrived (finished) or not (sent again)
//        |-- interrupted result reported, then the device's end arrives --> only the rest
//        |   is owed (RVL_ORDER_MESSAGE reads the note)
//        '-- the same end reported again (device not cleared before a kill) --> stored once
//            (unique key), not reported again (RVL_ORDER_MESSAGE finds the note)
//
// States of a ListViewActiveOrders row: order/ActiveRowState.h.
